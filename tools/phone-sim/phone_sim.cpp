// phone-sim: plays the phone for batch-dialer. It connects to the PC, prints
// every dial command it receives and answers each with the reports of a call.
//
// It deliberately shares no code with the program: it writes the bytes of the
// link itself, so a mistake on one side does not hide on the other.
#include <QCoreApplication>
#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitConnection = 1;
constexpr int kExitUsage = 2;

// "拨号;" in GBK.
const std::string kDialPrefix = "\xB2\xA6\xBA\xC5\x3B";
// Fields that equal no status code, some of them close to one.
const std::string kGarbage = "zzth; DHGD;DHG;\xB2\xA6;\xFF\xFE;;0;";

const char kUsage[] =
    "Usage: phone-sim [options]\n"
    "\n"
    "Plays the phone for batch-dialer: connects to the PC, prints every dial\n"
    "command it receives and answers each with the status reports of a call.\n"
    "Calls are played one after another; a command that arrives during a call\n"
    "waits its turn. A command without a number places no call.\n"
    "\n"
    "Options:\n"
    "  --host ADDRESS  IPv4 address of the PC (default 127.0.0.1)\n"
    "  --port N        port of the PC (default 12345)\n"
    "  --ring-ms N     time from BCDH; to ZZTH; (default 2000)\n"
    "  --talk-ms N     time from ZZTH; to DHGD; (default 3000)\n"
    "  --mode MODE     how each call is reported (default normal):\n"
    "                    normal      BCDH; at once, ZZTH; after ring-ms, DHGD; after talk-ms\n"
    "                    unanswered  BCDH; at once, DHGD; after ring-ms (never answered)\n"
    "                    joined      BCDH; at once, then ZZTH;DHGD; in one write\n"
    "                                after ring-ms + talk-ms\n"
    "                    split       as normal, each report in two writes (\"ZZ\", \"TH;\")\n"
    "                    zero        as normal, then a lone zero byte after the hang-up\n"
    "                    garbage     as normal, with a write of garbage after each report\n"
    "  --gap-ms N      pause before the second write of a split report and before\n"
    "                  the extra write of the zero and garbage modes (default 100)\n"
    "  --calls N       close the connection after N calls have ended and exit\n"
    "                  (default 0: play calls until the PC closes the connection)\n"
    "  --help          show this text\n"
    "\n"
    "Exit status: 0 when the PC closed the connection or --calls was reached,\n"
    "1 when the connection could not be made, 2 for a bad command line.\n";

enum class Mode { Normal, Unanswered, Joined, Split, Zero, Garbage };

struct Options {
  QString host = QStringLiteral("127.0.0.1");
  int port = 12345;
  int ringMs = 2000;
  int talkMs = 3000;
  int gapMs = 100;
  int calls = 0;
  Mode mode = Mode::Normal;
};

// One write of a call, made delayMs after the previous one.
struct Step {
  int delayMs;
  std::string bytes;
};

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "phone-sim: %s\nTry 'phone-sim --help' for the options.\n", message.c_str());
  std::exit(kExitUsage);
}

int ParseCount(const std::string& option, const std::string& value, int min, int max) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || n < min || n > max)
    UsageError(option + " wants a whole number from " + std::to_string(min) + " to " +
               std::to_string(max) + ", not '" + value + "'");
  return static_cast<int>(n);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(kExitOk);
    }
    if (const std::size_t eq = option.find('=');
        eq != std::string::npos && option.rfind("--", 0) == 0) {
      value = option.substr(eq + 1);
      option.resize(eq);
      if (option == "--help") UsageError("--help takes no value");
    } else {
      static const char* const kValueOptions[] = {"--host",   "--port",  "--ring-ms", "--talk-ms",
                                                  "--gap-ms", "--calls", "--mode"};
      if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) ==
          std::end(kValueOptions))
        UsageError("unknown option '" + option + "'");
      if (i + 1 >= argc) UsageError("option " + option + " needs a value");
      value = argv[++i];
    }
    if (option == "--host") {
      QHostAddress address;
      if (!address.setAddress(QString::fromStdString(value)) ||
          address.protocol() != QAbstractSocket::IPv4Protocol)
        UsageError("--host wants an IPv4 address such as 192.168.1.20, not '" + value + "'");
      options.host = QString::fromStdString(value);
    } else if (option == "--port") {
      options.port = ParseCount(option, value, 1, 65535);
    } else if (option == "--ring-ms") {
      options.ringMs = ParseCount(option, value, 0, 3600000);
    } else if (option == "--talk-ms") {
      options.talkMs = ParseCount(option, value, 0, 3600000);
    } else if (option == "--gap-ms") {
      options.gapMs = ParseCount(option, value, 0, 60000);
    } else if (option == "--calls") {
      options.calls = ParseCount(option, value, 0, 1000000);
    } else if (option == "--mode") {
      if (value == "normal")
        options.mode = Mode::Normal;
      else if (value == "unanswered")
        options.mode = Mode::Unanswered;
      else if (value == "joined")
        options.mode = Mode::Joined;
      else if (value == "split")
        options.mode = Mode::Split;
      else if (value == "zero")
        options.mode = Mode::Zero;
      else if (value == "garbage")
        options.mode = Mode::Garbage;
      else
        UsageError("unknown mode '" + value +
                   "' (normal, unanswered, joined, split, zero, garbage)");
    } else {
      UsageError("unknown option '" + option + "'");
    }
  }
  return options;
}

// The writes of one call in the chosen mode.
std::vector<Step> CallSteps(const Options& o) {
  switch (o.mode) {
    case Mode::Unanswered:
      return {{0, "BCDH;"}, {o.ringMs, "DHGD;"}};
    case Mode::Joined:
      return {{0, "BCDH;"}, {o.ringMs + o.talkMs, "ZZTH;DHGD;"}};
    case Mode::Split:
      return {{0, "BC"},        {o.gapMs, "DH;"}, {o.ringMs, "ZZ"},
              {o.gapMs, "TH;"}, {o.talkMs, "DH"}, {o.gapMs, "GD;"}};
    case Mode::Zero:
      return {
          {0, "BCDH;"}, {o.ringMs, "ZZTH;"}, {o.talkMs, "DHGD;"}, {o.gapMs, std::string(1, '\0')}};
    case Mode::Garbage:
      return {{0, "BCDH;"},        {o.gapMs, kGarbage}, {o.ringMs, "ZZTH;"},
              {o.gapMs, kGarbage}, {o.talkMs, "DHGD;"}, {o.gapMs, kGarbage}};
    case Mode::Normal:
      break;
  }
  return {{0, "BCDH;"}, {o.ringMs, "ZZTH;"}, {o.talkMs, "DHGD;"}};
}

// Bytes as they are sent, readable: control and non-ASCII bytes in hex.
std::string Shown(std::string_view bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

// A number from the PC (GBK) in the terminal's encoding. When that text does
// not give back the same bytes, the bytes are listed as well.
std::string NumberForTerminal(std::string_view gbk) {
  QStringDecoder decoder("GBK");
  QStringEncoder encoder("GBK");
  if (!decoder.isValid() || !encoder.isValid()) return Shown(gbk);
  const QString text =
      decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
  const QByteArray again = encoder.encode(text);
  std::string shown = text.toLocal8Bit().toStdString();
  if (std::string_view(again.constData(), static_cast<std::size_t>(again.size())) != gbk)
    shown += "  (bytes: " + Shown(gbk) + ")";
  return shown;
}

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class Phone {
 public:
  explicit Phone(const Options& options) : options_(options) {
    QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] {
      connectTimer_.stop();
      connected_ = true;
      Say("connected to " + Address());
    });
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { OnRead(); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] {
      Say(closingOurselves_ ? "connection closed" : "the PC closed the connection");
      QCoreApplication::exit(kExitOk);
    });
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_, [this] {
      if (connected_) return;  // the disconnected signal follows
      Fail(socket_.errorString().toStdString());
    });
    connectTimer_.setSingleShot(true);
    QObject::connect(&connectTimer_, &QTimer::timeout, &socket_,
                     [this] { Fail("no answer within 10 seconds"); });
  }

  void Start() {
    connectTimer_.start(10000);
    socket_.connectToHost(QHostAddress(options_.host), static_cast<quint16>(options_.port));
  }

 private:
  std::string Address() const {
    return options_.host.toStdString() + ":" + std::to_string(options_.port);
  }

  void Fail(const std::string& reason) {
    std::fprintf(stderr, "phone-sim: cannot connect to %s: %s\n", Address().c_str(),
                 reason.c_str());
    QCoreApplication::exit(kExitConnection);
  }

  // Dial commands have no end mark; one read is taken as whole commands, each
  // starting at the prefix.
  void OnRead() {
    const QByteArray data = socket_.readAll();
    if (data.isEmpty()) return;
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    std::size_t at = bytes.find(kDialPrefix);
    if (at != 0) Say("not a dial command: " + Shown(bytes.substr(0, std::min(at, bytes.size()))));
    while (at != std::string_view::npos) {
      const std::size_t start = at + kDialPrefix.size();
      at = bytes.find(kDialPrefix, start);
      const std::string number(bytes.substr(start, at == std::string_view::npos ? at : at - start));
      if (number.empty()) {
        Say("dial (no number): no call");
        continue;
      }
      Say("dial " + NumberForTerminal(number));
      pending_.push_back(number);
    }
    if (!inCall_) NextCall();
  }

  void NextCall() {
    if (pending_.empty() || closingOurselves_) return;
    pending_.pop_front();
    inCall_ = true;
    steps_ = CallSteps(options_);
    step_ = 0;
    PlayStep();
  }

  void PlayStep() {
    if (step_ == steps_.size()) {
      inCall_ = false;
      ++callsEnded_;
      Say("call " + std::to_string(callsEnded_) + " ended");
      if (options_.calls > 0 && callsEnded_ >= options_.calls) {
        closingOurselves_ = true;
        socket_.disconnectFromHost();  // after what is queued has gone out
        return;
      }
      NextCall();
      return;
    }
    QTimer::singleShot(steps_[step_].delayMs, &socket_, [this] {
      if (socket_.state() != QAbstractSocket::ConnectedState) return;
      const std::string& bytes = steps_[step_].bytes;
      socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
      socket_.flush();
      Say("sent " + Shown(bytes));
      ++step_;
      PlayStep();
    });
  }

  Options options_;
  QTcpSocket socket_;
  QTimer connectTimer_;
  std::deque<std::string> pending_;
  std::vector<Step> steps_;
  std::size_t step_ = 0;
  bool connected_ = false;
  bool inCall_ = false;
  bool closingOurselves_ = false;
  int callsEnded_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  QCoreApplication app(argc, argv);
  Phone phone(options);
  phone.Start();
  return QCoreApplication::exec();
}
