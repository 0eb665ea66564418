#include "team.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "phone.h"

namespace phonesim {

int RunTeam(const Options& options) {
  const std::vector<Options> team = TeamOf(options);
  std::vector<std::unique_ptr<Phone>> phones;
  int running = static_cast<int>(team.size());
  int status = kExitOk;
  QObject anchor;
  for (std::size_t i = 0; i < team.size(); ++i)
    phones.push_back(std::make_unique<Phone>(team[i], [&, i](int ended) {
      status = std::max(status, ended);
      // Called from inside the phone: it goes once its own event is over,
      // and with it its timers and connections.
      QTimer::singleShot(0, &anchor, [&, i] {
        phones[i].reset();
        if (--running == 0) QCoreApplication::exit(status);
      });
    }));
  for (const std::unique_ptr<Phone>& phone : phones) phone->Start();
  return QCoreApplication::exec();
}

}  // namespace phonesim
