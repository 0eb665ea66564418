// phone-sim: plays the phone for batch-dialer. It connects to the PC, prints
// every dial command it receives and answers each with the reports of a call;
// in chaos mode through a phone and network that misbehave in every way the
// link allows.
//
// It deliberately shares no code with the program: it writes the bytes of the
// link itself, so a mistake on one side does not hide on the other.
#include <QCoreApplication>

#include "options.h"
#include "phone.h"
#include "storm.h"
#include "team.h"

int main(int argc, char** argv) {
  const phonesim::Options options = phonesim::ParseOptions(argc, argv);
  QCoreApplication app(argc, argv);
  if (options.storm > 0) return phonesim::RunStorm(options);
  if (options.phones > 0) return phonesim::RunTeam(options);
  phonesim::Phone phone(options);
  phone.Start();
  return QCoreApplication::exec();
}
