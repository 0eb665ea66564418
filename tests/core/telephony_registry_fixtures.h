// Outputs of `dumpsys telephony.registry` in the shapes phones of several
// system generations print them, cut down to the fields around the call
// state. Also the adb simulator's answers and the fuzzer's seeds.
#pragma once

#include <string_view>

namespace dialer::test::dumps {

// An older single-SIM phone: one unnamed block, the legacy foreground field
// and a precise line, dialling (alerting).
inline constexpr std::string_view kSingleBlockAlerting =
    "last known state:\n"
    "  mCallState=2\n"
    "  mCallIncomingNumber=\n"
    "  mServiceState=0 home CMCC CMCC 46000  LTE LTE CSS not supported -1 -1\n"
    "  mSignalStrength=SignalStrength: 99 0 -120 -160 -120 -1 -1 28 -94 -13 114 gsm|lte\n"
    "  mMessageWaiting=false\n"
    "  mCallForwarding=false\n"
    "  mDataActivity=0\n"
    "  mDataConnectionState=2\n"
    "  mRingingCallState=0\n"
    "  mForegroundCallState=4\n"
    "  mBackgroundCallState=0\n"
    "  mPreciseCallState=Ringing call state: 0, Foreground call state: 4, Background call "
    "state: 0, Disconnect cause: -1, Precise disconnect cause: -1\n"
    "registrations: count=2\n"
    "  {pkg=com.android.phone binder=android.os.BinderProxy@1 events=20}\n";

// A dual-SIM phone of a newer system: a block per "Phone Id", the call on
// the second SIM and active, CR LF line ends as some adb shells give them.
inline constexpr std::string_view kTwoSlotsSecondActive =
    "last known state:\r\n"
    "  Phone Id=0\r\n"
    "    mCallState=0\r\n"
    "    mRingingCallState=0\r\n"
    "    mForegroundCallState=0\r\n"
    "    mBackgroundCallState=0\r\n"
    "    mPreciseCallState=Ringing call state: 0, Foreground call state: 0, Background call "
    "state: 0, Disconnect cause: -1, Precise disconnect cause: -1\r\n"
    "    mCallIncomingNumber=\r\n"
    "  Phone Id=1\r\n"
    "    mCallState=2\r\n"
    "    mRingingCallState=0\r\n"
    "    mForegroundCallState=3\r\n"
    "    mBackgroundCallState=0\r\n"
    "    mPreciseCallState=Ringing call state: 0, Foreground call state: 1, Background call "
    "state: 0, Disconnect cause: -1, Precise disconnect cause: -1\r\n"
    "local logs:\r\n"
    "  12-13 20:01:02.345 - notifyCallState: mCallState=0 phoneId=1\r\n";

// The newest shape: braces around the precise state, no legacy foreground
// field, then logs that quote an old off-hook state.
inline constexpr std::string_view kBracedPreciseIdle =
    "last known state:\n"
    "  Phone Id=0\n"
    "    mCallState=0\n"
    "    mPreciseCallState={Ringing call state: 0, Foreground call state: 0, Background call "
    "state: 0, Disconnect cause: NOT_VALID, Precise disconnect cause: -1}\n"
    "    mCarrierNetworkChangeState=false\n"
    "local logs:\n"
    "  12-13 20:00:01.000 - mCallState=2 mPreciseCallState={Foreground call state: 1}\n";

// A phone that reports no precise state at all: it cannot tell ringing from
// talking.
inline constexpr std::string_view kNoPreciseOffHook =
    "last known state:\n"
    "  mCallState=2\n"
    "  mCallIncomingNumber=\n"
    "  mDataConnectionState=2\n";

// Precise states the phone holds back without a permission: "not valid".
inline constexpr std::string_view kPreciseNotValidOffHook =
    "last known state:\n"
    "  Phone Id=0\n"
    "    mCallState=2\n"
    "    mPreciseCallState=Ringing call state: -1, Foreground call state: -1, Background "
    "call state: -1, Disconnect cause: -1, Precise disconnect cause: -1\n";

inline constexpr std::string_view kRingingOnSecondSlot =
    "last known state:\n"
    "  Phone Id=0\n    mCallState=0\n"
    "  Phone Id=1\n    mCallState=1\n"
    "    mPreciseCallState=Ringing call state: 5, Foreground call state: 0\n";

inline constexpr std::string_view kServiceMissing = "Can't find service: telephony.registry\n";

inline constexpr std::string_view kPermissionDenied =
    "Permission Denial: can't dump telephony.registry from pid=1 uid=2000\n";

}  // namespace dialer::test::dumps
