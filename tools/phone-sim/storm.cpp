/*
 * Storm mode opens and closes one blocking connection per cycle, without the event loop. It prints
 * progress every 1000 cycles and the total time at the end.
 */
#include "storm.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <cstdio>
#include <string>

#include "sim_output.h"

namespace phonesim {

int RunStorm(const Options& options) {
  const QHostAddress host(options.host);
  QElapsedTimer clock;
  clock.start();
  for (int cycle = 1; cycle <= options.storm; ++cycle) {
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(options.port));
    // A cycle that fails to connect within 10 seconds ends the storm. The line reports cycle - 1,
    // the number of cycles completed before the failure.
    if (!socket.waitForConnected(10000)) {
      std::fprintf(stderr, "phone-sim: cannot connect to %s:%d: %s (storm cycle %d)\n",
                   options.host.toStdString().c_str(), options.port,
                   socket.errorString().toStdString().c_str(), cycle);
      Say("storm stopped after " + std::to_string(cycle - 1) + " cycles");
      return kExitConnection;
    }
    socket.close();
    if (cycle % 1000 == 0) Say("storm " + std::to_string(cycle) + " cycles");
  }
  Say("storm done: " + std::to_string(options.storm) + " cycles in " +
      std::to_string(clock.elapsed()) + " ms");
  return kExitOk;
}

}  // namespace phonesim
