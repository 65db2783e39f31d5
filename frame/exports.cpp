// The two symbols every module exports. They are the same in every module:
// the module itself only defines frame::ModuleGauge.
#include "gauge.h"

namespace {

void module_init() {}
void module_deinit() {}

frame::GaugeHeader* const GaugeList[] = {&frame::ModuleGauge, nullptr};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) frame::Linkage Linkage = {
    .module_id = frame::ModuleId,
    .module_init = module_init,
    .module_deinit = module_deinit,
    .flags = 0,
    .priority = 0,
    .module_version = 0,
    .gauges = GaugeList,
};

__attribute__((visibility("default"))) frame::ImportTable ImportTable = {
    .entries = {{frame::ServicesImportId, nullptr}, {0, nullptr}},
};

}
