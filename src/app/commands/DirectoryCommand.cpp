// `gasbound directory --db URL`: prints the live servers of a cluster's directory and
// their rooms as one JSON object on stdout, for operators and scripts.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "app/commands/Commands.h"
#include "server/ClusterDirectory.h"
#include "server/PgConnection.h"

namespace gb::app {

void AddDirectoryCommand(CLI::App& app) {
  auto url = std::make_shared<std::string>();
  CLI::App* cmd = app.add_subcommand(
      "directory",
      "Prints the live servers of a cluster (those that refreshed their row in the last 6 s) with their rooms "
      "as JSON: {\"servers\": [{\"address\", \"rooms\", \"players\", \"seen\"}, ...]}");
  cmd->add_option("--db", *url, "PostgreSQL connection URI of the cluster's database (postgresql://...)")->required();
  cmd->callback([url] {
    if (!server::IsPostgresUrl(*url)) {
      std::fprintf(stderr, "gasbound directory: --db wants a PostgreSQL URI (postgresql://...), got %s\n",
                   url->c_str());
      ExitCode() = 2;
      return;
    }
    std::vector<server::ListedServer> servers;
    std::string error;
    if (!server::ListDirectory(*url, servers, error)) {
      std::fprintf(stderr, "gasbound directory: cannot read %s: %s\n", server::RedactedUrl(*url).c_str(),
                   error.c_str());
      ExitCode() = 1;
      return;
    }
    std::printf("%s\n", server::DirectoryJson(servers).c_str());
    ExitCode() = 0;
  });
}

}  // namespace gb::app
