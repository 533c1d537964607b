#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/featureflags/ConfigurationProfileProtocol.h"
#include "foundation/featureflags/TrustEvaluator.h"
#include "foundation/future/Future.h"
#include "platform/dispatch/DispatchQueue.h"

namespace foundation::network {
class BundleProtocol;
}

namespace foundation::featureflags {

// The trust object of the certificate resource "<certificateName>.cer" of the bundle: null when
// the resource is missing or unreadable, its bytes are not one certificate, or no trust object can
// be made.
std::shared_ptr<const CertificateTrust> certificateTrust(
    const network::BundleProtocol& bundle, std::string_view certificateName, const TrustEvaluator& evaluator);

// Which profiles of a kind are installed: a profile is installed exactly when its certificate,
// shipped in the bundle, is trusted on this computer. No operation reports an error: whatever
// keeps a certificate from being judged trusted makes its profile not installed.
template <ConfigurationProfileProtocol Profile> class CertificateManager {
public:
    using Bundle = std::shared_ptr<const network::BundleProtocol>;

    // Judged against the system's trust store unless another evaluator is given.
    explicit CertificateManager(std::shared_ptr<const TrustEvaluator> evaluator = OpenSSLTrustEvaluator::system())
        : evaluator_(std::move(evaluator))
    {
    }

    // The installed profiles in declaration order, checked one after another on the calling
    // thread (the future is complete when this returns).
    Future<std::vector<Profile>> installedProfiles(const Bundle& bundle) const
    {
        std::vector<Profile> installed;
        for (const auto profile : allCases<Profile>()) {
            if (isInstalled(bundle, profile))
                installed.push_back(profile);
        }
        return Future<std::vector<Profile>>::withValue(std::move(installed));
    }

    // Whether the profile's certificate is found, readable, valid and trusted, evaluated on the
    // calling thread.
    Future<bool> isProfileInstalled(const Bundle& bundle, Profile profile) const
    {
        return Future<bool>::withValue(isInstalled(bundle, profile));
    }

    // The same answer, the trust evaluated on the default global queue (and the future completed
    // there).
    Future<bool> checkIfConfigProfilePresent(const Bundle& bundle, Profile profile) const
    {
        auto trust = bundle ? certificateTrust(*bundle, certificateName(profile), *evaluator_) : nullptr;
        if (!trust)
            return Future<bool>::withValue(false);
        Future<bool> answer;
        platform::DispatchQueue::global().async([answer, trust] { answer.complete(trust->evaluate()); });
        return answer;
    }

    // True when at least one profile of the kind is installed. The profiles are checked
    // concurrently; their answers meet in one guarded tally, and the last answer completes the
    // future. A kind without cases answers false at once.
    Future<bool> checkConfigProfiles(const Bundle& bundle) const
    {
        constexpr auto cases = allCases<Profile>();
        if (cases.empty())
            return Future<bool>::withValue(false);
        struct Tally {
            std::mutex lock;
            std::size_t answered = 0;
            bool anyPresent = false;
        };
        auto tally = std::make_shared<Tally>();
        Future<bool> answer;
        const auto evaluator = evaluator_;
        for (const auto profile : cases) {
            platform::DispatchQueue::global().async([bundle, profile, evaluator, tally, answer, total = cases.size()] {
                CertificateManager(evaluator)
                    .checkIfConfigProfilePresent(bundle, profile)
                    .onComplete(Dispatch::immediate, [tally, answer, total](bool present) {
                        bool last = false;
                        bool anyPresent = false;
                        {
                            std::lock_guard guard(tally->lock);
                            tally->anyPresent = tally->anyPresent || present;
                            last = ++tally->answered == total;
                            anyPresent = tally->anyPresent;
                        }
                        if (last)
                            answer.complete(anyPresent);
                    });
            });
        }
        return answer;
    }

    // Runs checkConfigProfiles(bundle) in a task of its own and hands its answer to the
    // completion on the thread that produced it.
    void checkConfigProfiles(const Bundle& bundle, std::function<void(bool)> completion) const
    {
        platform::DispatchQueue::global().async([manager = *this, bundle, completion = std::move(completion)] {
            manager.checkConfigProfiles(bundle).onComplete(
                Dispatch::immediate, [completion](bool present) { completion(present); });
        });
    }

private:
    bool isInstalled(const Bundle& bundle, Profile profile) const
    {
        auto trust = bundle ? certificateTrust(*bundle, certificateName(profile), *evaluator_) : nullptr;
        return trust && trust->evaluate();
    }

    std::shared_ptr<const TrustEvaluator> evaluator_;
};

} // namespace foundation::featureflags
