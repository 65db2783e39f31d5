// FlightGear as the source of the panel's variables. The simulated aircraft
// runs underneath: every token the mapping feeds takes FlightGear's latest
// good line, every other one (and every one whose property the flown
// aircraft lacks) keeps the simulated aircraft's value. A key event is
// answered by the simulated aircraft, so steps, wrap-around and limits are
// its own, and the tokens the answer changes are set on FlightGear through
// the mapping's inverse.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "host/aircraft/systems.h"
#include "line_parser.h"
#include "link_options.h"
#include "mapping.h"
#include "property_client.h"
#include "udp_reader.h"

namespace panel::flightgear {

struct FlightGearOptions {
  std::string mapping_path{};              // empty: the shipped mapping
  std::string aircraft{};                  // the aircraft profile laid over it; empty: none
  std::string address = "127.0.0.1";       // where the lines are listened for and the property server is
  int udp_port = 0;                        // 0: the mapping's; -1: any free port (tests)
  int telnet_port = 0;                     // 0: the mapping's; -1: no property server
  std::function<double()> clock{};         // seconds of real time; empty: the steady clock
};

class FlightGearSource final : public Systems {
 public:
  // Throws MappingError for a broken mapping, LinkError when the port
  // cannot be listened on.
  explicit FlightGearSource(const FlightGearOptions& options);
  ~FlightGearSource() override;

  void reset(HostState& state) override;
  void key_event(HostState& state, uint32_t event_id, uint32_t value) override;
  void advance(HostState& state, double dt_s) override;
  void bind(std::span<const uint32_t> tokens) override;
  void write_back(HostState& state, uint32_t token) override;
  std::string origin(uint32_t token) const override;
  std::vector<std::string> link_status() const override;
  bool link_lost() const override;
  void hold(HostState& state, double dt_s) override;
  std::vector<std::string> take_notices() override;

  // Reads what has arrived and sends what is queued, without stepping the
  // aircraft (a picture waits on this for its first line).
  void poll();
  bool has_values() const { return have_values_; }
  // Why no line is taken, when the latest ones came from another mapping's
  // protocol file: one line saying which file to write again; else empty.
  std::string problem() const;
  bool paused() const { return paused_; }
  // The tokens the gauges read, as the panel told them.
  const std::vector<uint32_t>& bound() const { return bound_; }
  const LineCounts& counts() const { return counts_; }
  uint64_t packets() const { return packets_; }
  int udp_port() const { return reader_->port(); }
  const Mapping& mapping() const { return mapping_; }
  const PropertyClient* property_client() const { return client_.get(); }
  // False for a mapped token whose property the flown aircraft lacks.
  bool provided(const TokenMapping& m) const;

  static constexpr double LostAfter_s = 2.0;

 private:
  void apply(HostState& state) const;
  void send(const HostState& state, const TokenMapping& m);
  void follow(const HostState& state, bool send_changes);
  std::string mismatch_line() const;

  Mapping mapping_;
  std::function<double()> clock_;
  std::unique_ptr<Systems> fallback_;
  std::unique_ptr<UdpReader> reader_;
  std::unique_ptr<PropertyClient> client_;
  std::string address_;
  std::vector<double> values_;  // the latest good line, per mapping_.tokens
  bool have_values_ = false;
  double last_packet_s_ = -1;
  std::deque<double> recent_;   // arrival times of the last second's packets
  uint64_t packets_ = 0;
  LineCounts counts_;
  std::vector<uint32_t> bound_;
  std::vector<double> followed_;  // the simulated aircraft's last values of the `follow` tokens
  bool paused_ = false;           // the flight is held: lines are read, not applied
  bool other_mapping_ = false;    // the latest line came from another mapping's protocol file
  bool told_other_mapping_ = false;
  std::vector<std::string> notices_;
};

std::unique_ptr<FlightGearSource> make_flightgear_source(const FlightGearOptions& options);

// The source's options from the command line's.
inline FlightGearOptions source_options(const LinkOptions& o) {
  return {.mapping_path = o.mapping, .aircraft = o.aircraft, .address = o.address, .udp_port = o.udp_port,
          .telnet_port = o.telnet_port};
}

}  // namespace panel::flightgear
