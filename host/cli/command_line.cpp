/*
 * Declares the tree of subcommands and options once, in the constructor, with most options bound
 * to fields of the public option structs, so that parsing fills those directly. parse() then
 * derives what no single binding can say: the shared module folder, whether an option was given at
 * all, and which subcommand was chosen. Last it asks problem() about the ranges and combinations
 * the parser does not judge. The fields are ready to use only once parse() has returned Proceed.
 */
#include "command_line.h"

#include "host/draw/lighting.h"
#include "host/flightgear/link_cli.h"
#include "host/window/input_script.h"
#include "host/serve/serve_cli.h"
#include "host/window/window_cli.h"

namespace panel {

// The parser keeps references to this object's members and lambdas that hold `this`, so a copy
// would still write into the first object; that is why copying must stay deleted. The subcommand
// pointers kept here belong to app_.
CommandLine::CommandLine()
    : app_{"The instrument panel of a twin-engine jet: the panel window, gauge pictures, module checks and probes."} {
  // With no subcommand, each test in parse() fails and the command falls through to Window.
  app_.require_subcommand(0, 1);
  app_.add_option("--modules", module_dir, "Folder of the module files (default: $PANEL_MODULE_DIR, or 'modules' beside this program)");

  run_ = app_.add_subcommand("run", "Open the panel window (the default): all gauges, the default layout and the demo flight");
  add_window_options(*run_, window);
  run_->footer(std::string(WindowKeyHelp) + "\n\n" + InputScriptHelp);
  // The port may be left out: a bare --serve takes the default string, 8700, while `--serve 0`
  // stores 0.
  run_->add_option_function<int>(
            "--serve", [this](int port) { window.serve.port = port; },
            "Serve the panel to browsers beside the window, on PORT (default 8700; 0: any free port); see 'panel serve --help'")
      ->expected(0, 1)
      ->default_str("8700")
      ->type_name("[PORT]");
  serve::add_serve_options(*run_, window.serve);
  app_.footer(std::string("With no subcommand the panel window opens, as 'panel run'.\n\n") + WindowKeyHelp);

  list_ = app_.add_subcommand("list", "List the modules found, with gauge name, header version, width, background size and bitmaps");

  check_ = app_.add_subcommand("check", "Check module files: exports, declarations and bitmaps; report each problem");
  check_->add_option("FILE", check_files, "Module files to check")->required();
  check_->add_flag("--strict", check_strict,
                   "Treat what is told as a warning (a table out of order, a list not ended, an id the host does not "
                   "know, a callback's NaN) as a refusal: exit 2");

  probe_ = app_.add_subcommand("probe", "Load one module, perform the actions given, and print JSON of what the gauge shows");
  // Not marked required, because --flightgear can report without it; problem() asks for it in the
  // other case.
  probe_->add_option("MODULE", probe.module,
                     "A deliverable's name (found in the module folder) or a path to a module file; with --flightgear, "
                     "a placed gauge to report (default: all)");
  // Collected apart from live_probe.gauges; parse() copies the list over and puts MODULE in front
  // of it.
  probe_->add_option("--gauge", probe_modules_, "With --flightgear: a placed gauge to report, by its module's name (repeatable)");
  probe_flightgear_ = flightgear::add_link_options(
      *probe_, live_probe.link, "Report every placed gauge of the layout as FlightGear's live lines show it, as JSON lines");
  probe_->add_option("--layout", live_probe.layout, "With --flightgear: the panel layout (default: the shipped one)");
  // A value outside a Range makes app_.parse() throw, so it never reaches problem(). Both ends are
  // allowed: 0 and 86400 pass.
  probe_->add_option("--for", live_probe.for_s, "With --flightgear: report for this many seconds, a JSON line every --every")
      ->check(CLI::Range(0.0, 86400.0));
  probe_->add_option("--every", live_probe.every_s, "With --flightgear and --for: seconds between lines (default 1)")
      ->check(CLI::Range(0.05, 3600.0));
  probe_->add_option("--flightgear-wait", live_probe.wait_s, "Seconds to wait for FlightGear's first line (default 10)")
      ->check(CLI::Range(0.1, 600.0));
  probe_->add_flag("--systems", probe.systems, "Let the simulated aircraft answer key events (otherwise variables hold exactly what was set)");
  probe_->add_option("--do", probe.actions,
                     "Actions, in order: set:TOKEN=VALUE, fail:KEY, repair:KEY, select:ID, update[:N], dt:SECONDS, click:X,Y, hold:X,Y,SECONDS");
  probe_->add_flag("--in-process", probe_in_process,
                   "Run the gauge in this process, for a debugger (after its trial in a worker); otherwise it runs in a worker "
                   "process of its own and a crash or hang is reported");

  render_ = app_.add_subcommand("render",
                                "Draw one gauge after the actions given, or the whole panel of a layout at a moment of a "
                                "scenario, into a PNG");
  render_->add_option("MODULE", render.probe.module, "A deliverable's name or a path to a module file (none: the whole panel)");
  render_->add_option("--layout", render.layout, "Panel layout file (default: the shipped default layout)");
  render_->add_option("--scenario", render.scenario, "Flight scenario file to play before drawing");
  // Has no range here: problem() checks --at, --scale and --night-flood after parsing.
  render_->add_option("--at", render.at_s, "Seconds of the scenario (or of host time) to run first (default 0)");
  render_->add_flag("--all", render.all, "Draw every module found, side by side");
  render_->add_flag("--systems", render.probe.systems, "Let the simulated aircraft answer key events and give its parked values");
  render_->add_option("--do", render.probe.actions,
                      "Actions, as for probe; for the whole panel set, fail, repair and select, applied at --at");
  render_->add_flag("--night", render.night, "Night lighting: the panel dark, luminous parts lit by the panel lights");
  // Sets night too, so that a level given without --night still draws the night picture. --night
  // alone leaves the level at 0.
  render_->add_option_function<double>(
             "--night-flood",
             [this](double level) {
               render.night_flood = level;
               render.night = true;
             },
             "Night lighting with the panel's flood light at LEVEL, 0 (off, as --night alone) to 1 (full); luminous "
             "parts keep their own light")
      ->type_name("LEVEL");
  render_->add_option("--scale", render.scale, "Device pixels per gauge pixel (1/16 to 16, default 1)");
  render_->add_option("--out", render.out, "The PNG file to write (default gauge.png)");
  render_->add_flag("--transparent", render.transparent, "Leave what the gauge does not draw transparent");
  render_flightgear_ = flightgear::add_link_options(*render_, render.flightgear_link,
                                                   "Draw the panel as FlightGear's first line shows it");
  render_->add_option("--flightgear-wait", render.flightgear_wait_s, "Seconds to wait for FlightGear's first line (default 10)")
      ->check(CLI::Range(0.1, 600.0));

  add_serve_command();

  CLI::App* fg = app_.add_subcommand("flightgear", "Fly the panel beside FlightGear");
  // Exactly one nested subcommand is needed, so a bare `panel flightgear` is a parse error and
  // does not open the window.
  fg->require_subcommand(1, 1);
  protocol_ = fg->add_subcommand("protocol", "Write the protocol file FlightGear reads, from the mapping, and print the fgfs options");
  protocol_->add_option("--mapping", protocol.mapping, "The mapping (default: the shipped panels/flightgear/mapping.toml)");
  protocol_->add_option("--aircraft", protocol.aircraft, "The aircraft profile laid over the mapping (such as c172p; default: none)");
  protocol_->add_option("--out", protocol.out, "The protocol file to write (default: NAME.xml in the current folder)");
  protocol_->add_option("--address", protocol.address, "The address the panel listens on (default 127.0.0.1)");
  // The range applies only to a port that is given; the default 0, which stands for the mapping's
  // port, stays untouched.
  protocol_->add_option("--port", protocol.udp_port, "The lines' UDP port (default: the mapping's)")->check(CLI::Range(1, 65535));
  protocol_->add_option("--telnet-port", protocol.telnet_port, "The property server's port (default: the mapping's)")
      ->check(CLI::Range(1, 65535));

  new_ = app_.add_subcommand("new", "Write a folder with a gauge module of your own, ready to build with the installed kit");
  new_->add_option("NAME", new_gauge.name, "The module's name: lower case letters, digits and _, a letter first")->required();
  new_->add_option("--kind", new_gauge.kind, "dial (a needle on a scale), lights (a lamp), switch (a lever) or buttons (two buttons and a window)")
      ->required();
  new_->add_option("--token", new_gauge.token, "The token the gauge shows, by number or name (see 'panel tokens'; default: the kind's own)");
  new_->add_option("--key-event", new_gauge.key_event, "switch: the key event a click sends (default: the one that works its token)");
  new_->add_option("--out", new_gauge.out, "The folder to write, new or empty (default: NAME)");
  tokens_ = app_.add_subcommand("tokens", "List every token the host supplies, with its unit and meaning");
  tokens_->add_flag("--json", tokens.json, "As JSON");
}

void CommandLine::add_serve_command() {
  serve::ServedSessionOptions& o = serve.panel;
  serve_ = app_.add_subcommand("serve", "Serve the panel to browsers, headless: the flight runs, devices on the network show and work it");
  // Starts at 0, unlike the protocol's ports, since 0 asks for any free port here.
  serve_->add_option("--port", serve.serve.port, "The port to listen on (default 8700; 0: any free port, printed)")
      ->check(CLI::Range(0, 65535));
  serve::add_serve_options(*serve_, serve.serve);
  serve_->add_option("--layout", o.layout_path, "The panel layout (TOML; default: the layout shipped with the panel)");
  serve_->add_option("--scenario", o.scenario_path, "The flight to run (TOML; default: the demo flight)");
  serve_->add_flag("--no-scenario", o.no_scenario, "Run no flight: the aircraft stays parked until worked by hand");
  serve_->add_flag("--paused", o.start_paused,
                   "The flight stands still: no update runs but to show a device's input (the panel as 'panel render --at' draws it)");
  serve_->add_option("--start-at", o.start_at_s, "Start the flight this many seconds into its scenario (default 0)")
      ->check(CLI::Range(0.0, 86400.0));
  serve_->add_option("--time-scale", o.time_scale, "Host seconds per real second (0.25 to 16, default 1)")->check(CLI::Range(0.25, 16.0));
  serve_->add_flag("--night", o.night, "Night lighting");
  // Called later, during parsing, when this function has long returned. The captured reference
  // stays good because it names a member of this object, not a local struct.
  serve_->add_option_function<double>(
            "--night-flood",
            [&o](double level) {
              o.night_flood = level;
              o.night = true;
            },
            "Night lighting with the panel's flood light at LEVEL, 0 (off) to 1 (full)")
      ->type_name("LEVEL");
  serve_->add_flag("--watch", o.watch, "Reload a gauge whose module file is replaced while the panel runs");
  serve_flightgear_ = flightgear::add_link_options(*serve_, o.flightgear_link, "FlightGear drives the panel instead of the simulated aircraft");
  serve_->footer(serve::ServeHelp);
}

int CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  constexpr int ExitBadInput = 2;
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help as well, with exit code 0; app_.exit() then prints the help to
    // `out`. Every other parse error becomes the one status 2, whatever code CLI11 gives it.
    if (e.get_exit_code() == 0) return app_.exit(e, out, err);
    err << "panel: " << e.what() << "\n";
    return ExitBadInput;
  }
  // --modules is a single option of the whole program, while each command reads the folder from
  // its own struct, so it is copied to all of them after parsing.
  probe.module_dir = module_dir;
  probe.contained = !probe_in_process;
  render.probe.module_dir = module_dir;
  window.module_dir = module_dir;
  // The value cannot tell `--at 0` from no --at, since the default is 0 as well; problem() needs
  // the difference to refuse --at for a single gauge.
  render.at_given = render_->count("--at") > 0;
  render.flightgear = render_flightgear_->count() > 0;
  // Asking count() for a name the subcommand does not declare throws, and this is outside the try
  // block, so the names in these calls must match the declared ones exactly.
  if (run_->count("--flightgear")) window.flightgear = true;
  window.serve.on = run_->count("--serve") > 0;
  serve.panel.module_dir = module_dir;
  serve.panel.flightgear = serve_flightgear_->count() > 0;
  live_probe.on = probe_flightgear_->count() > 0;
  live_probe.gauges = probe_modules_;
  // MODULE goes first: `probe a --flightgear --gauge b --gauge c` gives the list a, b, c. Without
  // either the list stays empty, which means every placed gauge.
  if (live_probe.on && !probe.module.empty()) live_probe.gauges.insert(live_probe.gauges.begin(), probe.module);
  // Runs before problem(), so a link option without --flightgear is told ahead of any trouble with
  // ranges or combinations.
  for (const CLI::App* sub : {run_, render_, probe_, serve_})
    if (const std::string stray = flightgear::stray_link_option(*sub); !stray.empty()) {
      err << "panel: " << stray << " belongs to --flightgear, which is not given\n";
      return ExitBadInput;
    }
  // A subcommand tests true when it was on the command line, and at most one of these can be.
  // `flightgear` needs no test of its own, as it cannot be given without `protocol`. `run` is not
  // tested either: it and an empty command line both end in Window.
  command = *list_ ? Command::List : *check_ ? Command::Check : *probe_ ? Command::Probe : *render_ ? Command::Render
            : *protocol_ ? Command::FlightgearProtocol : *new_ ? Command::NewGauge : *tokens_ ? Command::Tokens
            : *serve_ ? Command::Serve : Command::Window;
  // Must follow the choice of command, because problem() switches on it.
  if (const std::string p = problem(); !p.empty()) {
    err << "panel: " << p << "\n";
    return ExitBadInput;
  }
  return Proceed;
}

// Looks only at the options of the chosen command and returns at the first problem, so the order
// of the tests decides which message is told when several apply.
std::string CommandLine::problem() const {
  switch (command) {
    case Command::Window:
      // With --serve its options are checked for their values; without it, merely giving one of
      // them is refused, so that nobody believes the panel is being served.
      if (window.serve.on) {
        if (std::string p = serve::serve_options_problem(window.serve); !p.empty()) return p;
      } else if (run_->count("--serve-address") || run_->count("--serve-token") || run_->count("--serve-max-clients")) {
        return "--serve-address, --serve-token and --serve-max-clients belong to --serve, which is not given";
      }
      return window_options_problem(window);
    case Command::Serve: {
      if (std::string p = serve::serve_options_problem(serve.serve); !p.empty()) return p;
      // Written as a negated range so that NaN is refused too: each comparison with NaN is false,
      // which a plain `< 0 || > 1` would let through.
      if (!(serve.panel.night_flood >= 0 && serve.panel.night_flood <= 1))
        return "--night-flood: " + flood_text(serve.panel.night_flood) + " is not a level between 0 (off) and 1 (full)";
      if (serve.panel.no_scenario && !serve.panel.scenario_path.empty()) return "--scenario and --no-scenario exclude each other";
      return {};
    }
    case Command::Render: {
      // A picture smaller than a sixteenth shows nothing a gauge draws (at 1e-300 every gauge is one pixel).
      if (!(render.scale >= MinRenderScale && render.scale <= MaxRenderScale))
        return "--scale must be from 0.0625 (1/16) to 16";
      // The first half catches negative values and NaN, the second infinity and anything above
      // 86400.
      if (!(render.at_s >= 0) || render.at_s > 24 * 3600) return "--at must be from 0 to 86400 seconds";
      if (!(render.night_flood >= 0 && render.night_flood <= 1))
        return "--night-flood: " + flood_text(render.night_flood) + " is not a level between 0 (off) and 1 (full)";
      // Every option is used by the form chosen, or refused: none is ignored.
      const bool whole_panel = !render.all && render.probe.module.empty();
      // Once this has passed, exactly one of three forms holds: --all, a MODULE, or the whole
      // panel. The tests below rely on that.
      if (render.all && !render.probe.module.empty()) return "render takes either a MODULE or --all, not both";
      if (render.all && (!render.layout.empty() || !render.scenario.empty()))
        return "render --all draws every module; it takes no --layout or --scenario";
      if (!render.all && !whole_panel && (!render.layout.empty() || !render.scenario.empty()))
        return "render takes either a MODULE or --layout/--scenario, not both";
      if (!whole_panel && render.at_given)
        return "--at belongs to the whole panel (--layout, --scenario); one gauge runs its --do actions (update, dt)";
      if (whole_panel && render.probe.systems)
        return "--systems belongs to one gauge: the whole panel always flies the simulated aircraft";
      if (whole_panel && render.transparent) return "--transparent belongs to one gauge or --all: the whole panel is opaque";
      // A --layout is not in this test, since it chooses which panel FlightGear's line is shown
      // on.
      if (render.flightgear && (render.all || !render.probe.module.empty() || !render.scenario.empty()))
        return "render --flightgear draws the whole panel of a layout, without a MODULE, --all or --scenario";
      return {};
    }
    case Command::Probe:
      if (live_probe.on) {
        // Actions and simulated systems would change the variables, but here the values come from
        // FlightGear.
        if (!probe.actions.empty() || probe.systems) return "probe --flightgear reports what FlightGear's lines show: it takes no --do or --systems";
        return {};
      }
      if (probe.module.empty()) return "probe needs a MODULE (or --flightgear, for the placed gauges)";
      // Counts the options instead of comparing their values: `--every 1` equals the default, yet
      // it must be refused when --flightgear is not given.
      if (probe_->count("--gauge") || probe_->count("--layout") || probe_->count("--for") || probe_->count("--every") || probe_->count("--flightgear-wait"))
        return "--gauge, --layout, --for, --every and --flightgear-wait belong to probe --flightgear";
      return {};
    // run_new_gauge() makes the same check again before it writes; here it only lets a bad name or
    // token be told early.
    case Command::NewGauge: return new_gauge_options_problem(new_gauge);
    case Command::Tokens:
    // Nothing is left to check for these: the parser itself has insisted on a FILE for check and
    // on the port ranges for protocol.
    case Command::List:
    case Command::Check:
    case Command::FlightgearProtocol: return {};
  }
  return {};
}

}  // namespace panel
