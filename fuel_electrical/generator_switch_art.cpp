// The generator switches' pictures: the lever switch as painted.
#include "fuel_electrical/lever_switch_art.h"

namespace {

void paint(art::ResourcePack& pack) { lever_switch::add_pictures(pack, lever_switch::paint_generator_switch()); }

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
