#include "app/server/SessionSnapshot.h"

#include "app/session/Session.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::app {

SessionSnapshot takeSessionSnapshot(const std::weak_ptr<Session>& session)
{
    SessionSnapshot snapshot;
    const auto read = [&] {
        const auto current = session.lock();
        if (!current)
            return;
        snapshot.deviceSharedSecretKey = current->deviceSharedSecretKey();
        snapshot.qvxAuthToken = current->qvxAuthToken.get();
        if (const auto store = current->bootstrappedStore())
            snapshot.bootstrappedStoreNumber = store->storeNumber;
        if (const auto& defaults = current->userDefaults()) {
            snapshot.deviceID = defaults->stringForKey("deviceID");
            snapshot.storeNumber = defaults->stringForKey(std::string(Session::Keys::storeNumber));
            snapshot.deviceIDKey = defaults->stringForKey(std::string(Session::Keys::deviceID));
        }
    };
    if (platform::DispatchQueue::isMainThread())
        read();
    else
        platform::DispatchQueue::main().sync(read);
    return snapshot;
}

} // namespace vitrane::app
