// `gasbound server`: the dedicated room server and account service, and `--check` to
// probe a running one.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/commands/Commands.h"
#include "app/commands/FiniteRange.h"
#include "common/ConstData.h"
#include "common/Log.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/session/ServerIdentity.h"
#include "server/DedicatedServer.h"
#include "server/ServerProbe.h"

namespace gb::app {
namespace {

// Lives at namespace scope because a signal handler gets only the signal's number and has no other
// way to reach the server. RunServer passes it by reference to RunDedicatedServer. No line here
// sets it back to false, so one stop request holds for the rest of the process.
std::atomic<bool> g_stop{false};

// Does nothing but store the flag: very little is allowed inside a signal handler, so logging,
// locking or freeing memory here could deadlock or corrupt state. C linkage matches what
// std::signal takes.
extern "C" void OnStopSignal(int) { g_stop.store(true); }

// The fields that the command line options write into. Options whose unit is the same in
// ServerConfig bind straight to options.config; the rest stay here in the flag's unit (KiB,
// milliseconds, signed counts) until RunServer converts them. A new field of that second kind
// needs its line in RunServer too, or the flag is accepted and has no effect.
struct ServerArgs {
  server::DedicatedOptions options;
  std::string check;
  std::string configFile;
  bool fingerprint = false;
  bool trustNewKey = false;
  double checkTimeout = 5.0;
  std::string logLevel = "info";
  std::size_t maxMessageBytes = 8 * 1024;
  int maxPlayers = ConstData::MaxPlayer;
  long long maxRooms = 1000;
  long long maxPeers = 4000;
  double rate = 500.0;
  double burst = 1000.0;
  long long keptKiBPerRoom = 1024;
  long long keptKiBPerPlayer = 256;
  long long newAccountsPerHour = 20;
  // No tick by default: on a quiet machine one server thread held 120 rooms without one, and
  // 85-95 with 10 ms; a tick pays off only where datagrams cost more than delay.
  double flushMs = 0.0;
  // The settings below have no flag of their own in ServerConfig's units.
  long long keptReservedKiB = 32;
  long long joinBacklogKiB = 256;
  long long maxQueuedKiB = 4096;
  long long queueCheckKiB = 256;
  double newAccountsBurst = 0.0;  // 0: as many as an hour's
  double shedAfterMs = 10.0;
  double pumpIntervalMs = 2.0;
  long long missedKiB = 2048;
  bool printConfig = false;
};

// Options that are not settings of a running server: they never go in a config file.
bool IsSetting(const CLI::Option& o) {
  // Long names without their dashes, as check_lname compares them. A new flag that makes the
  // command do one thing and exit belongs in this list, or --print-config would write it out as a
  // setting.
  for (const char* name :
       {"config", "check", "check-timeout", "fingerprint", "print-config", "trust-new-key", "help"}) {
    if (o.check_lname(name)) return false;
  }
  // An option with no long name has no key to be written under, and ConfigFileText takes the front
  // of that list without looking whether it is empty.
  return !o.get_lnames().empty();
}

// Every setting as a line of a config file that --config reads back: the value from the
// command line or the file, else the default.
std::string ConfigFileText(const CLI::App& cmd) {
  std::string out = "# gasbound server settings: every one, as --config reads them (flags on the command line win)\n";
  // Walks the options as they are registered, so a new one appears in the output without a change
  // here.
  for (const CLI::Option* o : cmd.get_options()) {
    if (!IsSetting(*o)) continue;
    // The first long name is the key, and ApplyConfigFile finds the option again by putting "--"
    // in front of it.
    const std::string name = o->get_lnames().front();
    std::string value;
    // A count above zero means the value was given, on the command line or by ApplyConfigFile,
    // which adds its values as results too. The loop keeps the last result if there are several.
    if (o->count() > 0) {
      for (const std::string& r : o->results()) value = r;
    } else if (o->get_type_size() == 0) {
      value = "false";
    } else {
      // The default is the text that capture_default_str stored at registration, not the field's
      // value now.
      value = o->get_default_str();
    }
    // The description becomes a single comment line, so it must hold no line break: what followed
    // one would be read back as a setting.
    out += "# " + o->get_description() + "\n";
    // An option with neither a value nor a captured default is written commented out, as in #
    // advertise = "". As a live line it would be read back as a given empty value and go through
    // the option's validator, which for --advertise wants HOST:PORT.
    if (value.empty()) {
      out += "# " + name + " = \"\"\n";
      continue;
    }
    // Texts quoted (a version such as 1.10 is no number), numbers and flags as they are.
    const bool text = o->get_type_name().find("TEXT") != std::string::npos;
    // The type name is searched rather than compared because CLI11 appends the validators'
    // descriptions to it. So log-level, a text with a list of allowed words, comes out as
    // log-level = "info", and max-rooms as max-rooms = 1000.
    out += name + " = " + (text ? "\"" + value + "\"" : value) + "\n";
  }
  return out;
}

// A whole number in [lo, hi], with a message that says what the flag is for.
CLI::Validator WholeIn(long long lo, long long hi, const char* why) {
  // The validator sees the text before CLI11 converts it, so the user gets this message and not a
  // general conversion error. The closure keeps the pointer in why, not a copy of the words, so
  // callers must pass a string literal or something that lives as long as the option.
  return CLI::Validator(
      [lo, hi, why](std::string& text) -> std::string {
        long long v = 0;
        std::size_t used = 0;
        try {
          v = std::stoll(text, &used);
        } catch (...) {
          // stoll throws both for text that starts with no number and for one too large for a long
          // long; with used at 0 both end in the message below.
          used = 0;
        }
        // stoll stops at the first character it can't use, so the whole text must have been
        // consumed: "12abc" gives used = 2 against a size of 5, and "1.5" gives 1 against 3. Empty
        // text needs its own test, since there used and size are both 0.
        if (used != text.size() || text.empty()) return "'" + text + "' is not a whole number";
        if (v < lo || v > hi) return fmt::format("{} is out of range: {} to {} ({})", text, lo, hi, why);
        return {};
      },
      fmt::format("{}..{}", lo, hi));
}

// The counterpart of WholeIn for fractional values with a lower bound only. Here too why is kept
// as a pointer and must outlive the option.
CLI::Validator AtLeast(double lo, const char* why) {
  return CLI::Validator(
      [lo, why](std::string& text) -> std::string {
        double v = 0;
        try {
          v = std::stod(text);
        } catch (...) {
          return "'" + text + "' is not a number";
        }
        // Written as a negated comparison so that "nan", which stod accepts, is refused: comparing
        // NaN with >= gives false, while v < lo would let it through.
        if (!(v >= lo)) return fmt::format("{} is too small: at least {} ({})", text, lo, why);
        return {};
      },
      fmt::format(">={}", lo));
}

// Values from the config file for every option the command line left unset. (CLI11 2.1
// reads config files for the top-level command only.)
bool ApplyConfigFile(CLI::App& cmd, const std::string& path, std::string& error) {
  // Items are applied one by one, so a failure halfway leaves the earlier ones in place. The
  // caller must give up when this returns false, as the command's callback does; error then starts
  // with the file's path.
  std::vector<CLI::ConfigItem> items;
  try {
    items = CLI::ConfigTOML().from_file(path);
  } catch (const CLI::Error& e) {
    error = path + ": " + e.what();
    return false;
  }
  for (const CLI::ConfigItem& item : items) {
    // CLI11 puts items with these names in the list to mark where a section opens and closes; they
    // carry no setting.
    if (item.name == "++" || item.name == "--") continue;
    // Accepts keys at the top of the file and keys directly under [server]. Keys of other
    // sections, or of sections nested deeper, are passed over without an error, so one file can
    // hold settings for something else too.
    if (!item.parents.empty() && !(item.parents.size() == 1 && item.parents[0] == "server")) continue;
    // By now the file named by --config is already being read, and --check would turn a server's
    // settings file into a probe.
    if (item.name == "config" || item.name == "check") {
      error = path + ": '" + item.name + "' cannot be set in a config file";
      return false;
    }
    CLI::Option* option = cmd.get_option_no_throw("--" + item.name);
    // An unknown key is an error rather than skipped, so a misspelt setting can't quietly leave
    // its default in force.
    if (option == nullptr) {
      error = path + ": unknown setting '" + item.name + "'";
      return false;
    }
    // A count above zero here is what makes the command line win: with --port 8000 given, a port =
    // 7350 in the file is skipped before it is validated.
    if (option->count() > 0) continue;
    try {
      option->add_result(item.inputs);
      // Parsing is over when this runs, so adding the result alone would leave the bound field
      // unchanged. run_callback validates the text, converts it and stores it in the field; a bad
      // value throws and is reported with the key's name.
      option->run_callback();
    } catch (const CLI::Error& e) {
      error = path + ": " + item.name + ": " + e.what();
      return false;
    }
  }
  return true;
}

// One of three jobs, tried in this order: print the key's fingerprint, probe a running server, or
// serve until stopped. The return value is the process's exit code: 1 for a job that failed, 2 for
// a --check address that can't be parsed, otherwise 0 or what RunDedicatedServer returns.
int RunServer(ServerArgs& args) {
  // "info" has no branch and leaves the print level as it stands. Other words can't arrive,
  // because --log-level accepts only these four.
  if (args.logLevel == "debug") {
    log::SetPrintLevel(LogLevel::Debug);
  } else if (args.logLevel == "warning") {
    log::SetPrintLevel(LogLevel::Warning);
  } else if (args.logLevel == "error") {
    log::SetPrintLevel(LogLevel::Error);
  }
  if (args.fingerprint) {
    std::string error;
    // The path is worked out from the server's own options, so --fingerprint must be run with the
    // same --db and --key as the server whose key is wanted.
    const std::string path = server::KeyFileFor(args.options);
    auto identity = session::ServerIdentity::LoadOrCreate(path, error);
    if (!identity) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", identity->Fingerprint().c_str());
    return 0;
  }
  if (!args.check.empty()) {
    std::string host;
    std::uint16_t port = 0;
    if (!ParseHostPort(args.check, host, port)) {
      std::fprintf(stderr, "--check wants HOST:PORT, got %s\n", args.check.c_str());
      return 2;
    }
    // The probe is given ConstData::Version, the version built into this program, not the value of
    // --game-version.
    const server::ProbeResult r =
        server::RunServerProbe(host, port, ConstData::Version, args.checkTimeout, args.trustNewKey);
    if (!r.ok) {
      std::printf("check failed at step: %s: %s\n", r.failedStep.c_str(), r.cause.c_str());
      return 1;
    }
    std::printf("check passed: state-stream round trip %.2f ms\n", r.roundTripMs);
    return 0;
  }
  // A reference into args.options, so the conversions below land in the very config that
  // RunDedicatedServer receives. Options bound directly to config fields have no line here.
  server::ServerConfig& c = args.options.config;
  c.maxMessageBytes = args.maxMessageBytes;
  c.maxPlayersPerRoom = args.maxPlayers;
  c.maxRooms = static_cast<std::size_t>(args.maxRooms);
  c.maxPeers = static_cast<std::size_t>(args.maxPeers);
  c.messagesPerSecond = args.rate;
  c.messageBurst = args.burst;
  // The cast comes before the multiplication, so the product is computed as size_t; the default
  // 1024 KiB becomes 1048576 bytes.
  c.kept.bytes = static_cast<std::size_t>(args.keptKiBPerRoom) * 1024;
  // One player's share can't exceed the room's. The two flags are validated separately, so
  // --kept-kib-per-room 64 with the default 256 per player passes both checks, and the minimum
  // makes it 64 KiB, 65536 bytes, for each.
  c.kept.bytesPerPlayer = static_cast<std::size_t>(std::min(args.keptKiBPerPlayer, args.keptKiBPerRoom)) * 1024;
  c.newAccountsPerHour = static_cast<double>(args.newAccountsPerHour);
  // Zero stands for "as many as an hour's": with the defaults, 0.0 and 20, the burst is 20.
  c.newAccountsBurst = args.newAccountsBurst > 0 ? args.newAccountsBurst : static_cast<double>(args.newAccountsPerHour);
  // ServerConfig counts time in seconds and the flags in milliseconds. The same division turns the
  // default 10 ms of shedAfter into 0.01 below.
  c.flushInterval = args.flushMs / 1000.0;
  c.kept.bytesReserved = static_cast<std::size_t>(args.keptReservedKiB) * 1024;
  c.joinBacklogBytes = static_cast<std::size_t>(args.joinBacklogKiB) * 1024;
  // The flag's upper limit, 4194304 KiB, comes to 4294967296 bytes, which fits only in a size_t
  // wider than 32 bits.
  c.maxQueuedBytes = static_cast<std::size_t>(args.maxQueuedKiB) * 1024;
  c.queueCheckBytes = static_cast<std::size_t>(args.queueCheckKiB) * 1024;
  c.shedAfter = args.shedAfterMs / 1000.0;
  c.pumpInterval = args.pumpIntervalMs / 1000.0;
  c.missedBytes = static_cast<std::size_t>(args.missedKiB) * 1024;
  // With --port 0 the system picks the port, so this line is how a script learns it. The flush
  // matters when stdout is a pipe or a file: the text would otherwise sit in the buffer while the
  // server runs.
  args.options.onListening = [](std::uint16_t port) {
    std::printf("listening on port %u\n", static_cast<unsigned>(port));
    std::fflush(stdout);
  };
  // Installed only on the serving path, so Ctrl+C still ends --fingerprint and --check at once.
  // From here on SIGINT and SIGTERM only set the flag, and the process ends when
  // RunDedicatedServer returns.
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  return server::RunDedicatedServer(args.options, g_stop);
}

}  // namespace

void AddServerCommand(CLI::App& app) {
  // CLI11 keeps references to these fields and writes to them while parsing, after this function
  // has returned. The callback below holds a copy of the shared pointer, which keeps them alive as
  // long as the subcommand exists.
  auto args = std::make_shared<ServerArgs>();
  CLI::App* cmd = app.add_subcommand(
      "server",
      "The dedicated room server with its account service. It binds to 127.0.0.1 (this machine only) unless "
      "--bind names another address, e.g. --bind 0.0.0.0 to serve the network.");
  cmd->add_option("--config", args->configFile,
                  "Read options from a TOML or INI file: keys are the long flag names (port = 7350), at the top or "
                  "under [server]; flags on the command line win")
      ->check(CLI::ExistingFile);
  cmd->add_option("--port", args->options.port, "UDP port (0: any free port)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  cmd->add_option("--bind", args->options.bind, "Address to bind; default 127.0.0.1 serves only this machine")
      ->capture_default_str();
  cmd->add_option("--db", args->options.database,
                  "The accounts: a SQLite file, or a PostgreSQL connection URI (postgresql://USER@HOST:PORT/DB) "
                  "that the servers of a cluster share")
      ->capture_default_str();
  // The validator only tests that the text parses and drops the host and port; the option stores
  // the text unchanged.
  cmd->add_option("--advertise", args->options.advertise,
                  "HOST:PORT players reach this server at: joins the directory in the PostgreSQL --db, so any "
                  "server of it is a front door to every room")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            std::string host;
            std::uint16_t port = 0;
            return ParseHostPort(text, host, port) ? std::string() : "'" + text + "' is not HOST:PORT";
          },
          "HOST:PORT"));
  cmd->add_option("--cluster-key", args->options.clusterKeyFile,
                  "File (owner-only) of the key that seals connect tokens between the servers (32 bytes or 64 hex "
                  "digits); default: a key made and kept in the database")
      ->check(CLI::ExistingFile);
  cmd->add_option("--health-port", args->options.healthPort,
                  "TCP port of the HTTP health checks /healthz and /readyz on the --bind address (off by default)")
      ->check(CLI::Range(0, 65535));
  cmd->add_option("--key", args->options.keyFile,
                  "The server's identity key (Ed25519), made on first start, readable by its owner only; default "
                  "gasbound-server.key beside the database. Clients keep its fingerprint and refuse a changed one");
  cmd->add_flag("--fingerprint", args->fingerprint,
                "Print the fingerprint of the server's key (made if missing) and exit");
  cmd->add_option("--new-connections-per-second", args->options.config.admission.newPerSecond,
                  "New connections one host may open a second, on average")
      ->capture_default_str()
      ->check(FiniteRange(0.1, 100000.0));
  cmd->add_option("--new-connections-burst", args->options.config.admission.newBurst,
                  "New connections one host may open at once above that rate")
      ->capture_default_str()
      ->check(FiniteRange(1.0, 100000.0));
  cmd->add_option("--connections-per-host", args->options.config.admission.slotsPerHost,
                  "Connections one host may hold at once, half-open ones included")
      ->capture_default_str()
      ->check(WholeIn(1, static_cast<long long>(EnetServerTransport::kMaxPeers), "a player holds one"));
  cmd->add_option("--handshakes-per-host", args->options.config.handshakesPerHost,
                  "Connections of one host that may be in the key exchange at once")
      ->capture_default_str()
      ->check(WholeIn(1, static_cast<long long>(EnetServerTransport::kMaxPeers), "a player makes one"));
  cmd->add_option("--handshake-timeout", args->options.config.handshakeTimeout,
                  "Seconds a connection may take to finish the key exchange")
      ->capture_default_str()
      ->check(FiniteRange(0.5, 120.0));
  cmd->add_option("--max-message-bytes", args->maxMessageBytes, "Largest message a client may send")
      ->capture_default_str()
      ->check(CLI::Range(256, 65536));
  cmd->add_option("--max-players", args->maxPlayers, "Most players in one room (the game's rooms hold 20)")
      ->capture_default_str()
      ->check(WholeIn(1, 255, "a room's player count travels in one byte"));
  cmd->add_option("--max-rooms", args->maxRooms, "Most rooms at once")
      ->capture_default_str()
      ->check(WholeIn(1, 1000000, "a server with no room serves nobody"));
  cmd->add_option("--max-peers", args->maxPeers, "Most connections at once")
      ->capture_default_str()
      ->check(WholeIn(1, static_cast<long long>(EnetServerTransport::kMaxPeers),
                      "ENet holds 4095 connections, a few of them kept to tell latecomers the server is full"));
  cmd->add_option("--rate", args->rate, "Messages per second a client may send on average")
      ->capture_default_str()
      ->check(AtLeast(1.0, "a client streams 20 times a second"));
  cmd->add_option("--burst", args->burst, "Messages a client may send at once above the rate")
      ->capture_default_str()
      ->check(AtLeast(1.0, "each message takes one"));
  cmd->add_option("--kept-kib-per-room", args->keptKiBPerRoom,
                  "KiB of kept calls and creations a room holds for later joiners (each joiner is sent all of it)")
      ->capture_default_str()
      ->check(WholeIn(64, 65536, "a joiner is sent all of it"));
  // May be set higher than --kept-kib-per-room; RunServer then lowers it to the room's figure.
  cmd->add_option("--kept-kib-per-player", args->keptKiBPerPlayer, "KiB of those one player may fill")
      ->capture_default_str()
      ->check(WholeIn(16, 65536, "a player keeps its character and a few calls"));
  cmd->add_option("--new-accounts-per-hour", args->newAccountsPerHour,
                  "New accounts one host may make an hour (as many at once)")
      ->capture_default_str()
      ->check(WholeIn(1, 1000000, "a player's first login makes one"));
  cmd->add_option("--flush-ms", args->flushMs,
                  "Milliseconds state streams wait in their room to share datagrams (0: sent at once); more "
                  "means fewer datagrams for the server to send and later delivery")
      ->capture_default_str()
      ->check(FiniteRange(0.0, 100.0));
  // Shorthand for the options from here on that bind straight into the config. They refer to the
  // fields inside *args, not to this local name, so they stay valid after the function returns.
  server::ServerConfig& c = args->options.config;
  cmd->add_option("--game-version", c.gameVersion, "The game version whose clients this server takes")
      ->capture_default_str();
  cmd->add_option("--kept-messages-per-room", c.kept.messages, "Kept calls and creations a room holds")
      ->capture_default_str()
      ->check(WholeIn(16, 1000000, "the start of a match keeps a few hundred"));
  cmd->add_option("--kept-messages-per-player", c.kept.messagesPerPlayer,
                  "Kept calls and creations one player may fill")
      ->capture_default_str()
      ->check(WholeIn(4, 1000000, "a player keeps its character and a few calls"));
  cmd->add_option("--kept-reserved-messages", c.kept.messagesReserved,
                  "Kept messages of a room that only the master's messages about the room's own objects may fill")
      ->capture_default_str()
      ->check(WholeIn(0, 1000000, "the match's start and its monsters"));
  cmd->add_option("--kept-reserved-kib", args->keptReservedKiB, "KiB of a room's kept messages reserved so")
      ->capture_default_str()
      ->check(WholeIn(0, 65536, "a quarter of the room's allowance at most is used"));
  cmd->add_option("--joins-per-player", c.joins.perPlayer, "Times one player may take a seat in one room")
      ->capture_default_str()
      ->check(WholeIn(1, 1000000, "a player rejoins a room a handful of times"));
  cmd->add_option("--joins-per-host", c.joins.perHost,
                  "Times the connections of one address may take a seat in one room")
      ->capture_default_str()
      ->check(WholeIn(1, 1000000, "a room's player numbers run out"));
  cmd->add_option("--join-backlog-kib", args->joinBacklogKiB,
                  "A room operation is refused while more than this many KiB wait to reach the peer")
      ->capture_default_str()
      ->check(WholeIn(16, 1048576, "a join sends the room's whole cache"));
  cmd->add_option("--max-queued-kib", args->maxQueuedKiB,
                  "A peer with more than this many KiB sent but not received is not reading: disconnected")
      ->capture_default_str()
      ->check(WholeIn(64, 4194304, "a joiner is sent a room's cache at once"));
  cmd->add_option("--queue-check-kib", args->queueCheckKiB,
                  "KiB sent to a peer between two looks at how much waits to reach it")
      ->capture_default_str()
      ->check(WholeIn(1, 1048576, "each look walks the peer's queue"));
  cmd->add_option("--login-timeout", c.loginTimeout, "Seconds a connection may take to log in before it is closed")
      ->capture_default_str()
      ->check(FiniteRange(0.5, 3600.0));
  cmd->add_option("--new-accounts-burst", args->newAccountsBurst,
                  "New accounts one host may make at once (0: as many as --new-accounts-per-hour)")
      ->capture_default_str()
      ->check(FiniteRange(0.0, 1000000.0));
  cmd->add_option("--shed-after-ms", args->shedAfterMs,
                  "A room whose stream flush is this many milliseconds late sheds its superseded streams")
      ->capture_default_str()
      ->check(FiniteRange(0.0, 10000.0));
  cmd->add_option("--flush-datagrams-per-pump", c.flushDatagramsPerPump,
                  "Stream datagrams one pump sends at most before it reads the socket again")
      ->capture_default_str()
      ->check(WholeIn(1, 1000000, "a pump that never reads drops what arrives"));
  cmd->add_option("--pump-interval-ms", args->pumpIntervalMs,
                  "With --flush-ms, the least milliseconds between two pumps of the server loop")
      ->capture_default_str()
      ->check(FiniteRange(0.0, 100.0));
  cmd->add_option("--resume-grace", c.resumeGrace,
                  "Seconds a player whose link drops keeps its seat and character, shown away to the others "
                  "(0: a lost link is a leave)")
      ->capture_default_str()
      ->check(FiniteRange(0.0, 600.0));
  cmd->add_option("--missed-kib", args->missedKiB,
                  "KiB of what the room sends an away seat that it keeps for its return; past it the seat goes")
      ->capture_default_str()
      ->check(WholeIn(16, 1024 * 1024, "a seat that may keep almost nothing is lost at the first broadcasts"));
  cmd->add_flag("--print-config", args->printConfig,
                "Print every setting (as given, or its default) as a config file for --config, and exit");
  cmd->add_option("--status-interval", args->options.statusInterval,
                  "Seconds between status lines in the log (rooms, players, messages, refusals); 0: none")
      ->capture_default_str()
      ->check(FiniteRange(0.0, 86400.0));
  // The words must match the comparisons in RunServer: one added only here would be accepted and
  // leave the print level unchanged.
  cmd->add_option("--log-level", args->logLevel, "debug, info, warning or error")
      ->capture_default_str()
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  // Has no validator: RunServer parses the address itself, and an empty string means that no probe
  // was asked for.
  cmd->add_option("--check", args->check,
                  "Probe a running server at HOST:PORT (log in, room, buffered call, stream round trip) and exit");
  cmd->add_flag("--trust-new-key", args->trustNewKey,
                "With --check: accept a server key other than the one kept for that address, and keep it");
  cmd->add_option("--check-timeout", args->checkTimeout, "Seconds each step of --check may take")
      ->capture_default_str()
      ->check(FiniteRange(0.1, 120.0));
  // Runs once CLI11 has parsed the subcommand, when the fields hold the command line's values. A
  // callback returns nothing, so the outcome goes out through ExitCode().
  cmd->callback([args, cmd] {
    std::string error;
    // The file comes before everything else, so that --print-config shows the merged settings and
    // RunServer works with them.
    if (!args->configFile.empty() && !ApplyConfigFile(*cmd, args->configFile, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ExitCode() = 2;
      return;
    }
    if (args->printConfig) {
      std::fputs(ConfigFileText(*cmd).c_str(), stdout);
      ExitCode() = 0;
      return;
    }
    ExitCode() = RunServer(*args);
  });
}

}  // namespace gb::app
