#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "app/server/SignOnClient.h"

namespace testsupport {

// A sign-on service whose answers the test scripts. Each request is recorded; it is answered with
// the next scripted response on a thread of its own, or held until the test releases it.
class ScriptedSignOnClient final : public vitrane::app::SignOnClient {
public:
    // Answers in order; the last again when they run out.
    void script(std::vector<vitrane::app::SignOnResponse> responses);
    // Held requests wait for answerHeld().
    void setHolding(bool holding);
    // Answers every held request (with the next scripted responses), each on a thread of its own.
    void answerHeld();
    // Answers the oldest held request again, as a faulty service would.
    void answerAgain(const vitrane::app::SignOnResponse& response);

    std::vector<vitrane::app::SignOnRequest> requests() const;

    void authenticate(const vitrane::app::SignOnRequest& request, Completion completion) override;

private:
    vitrane::app::SignOnResponse nextResponse();
    static void answerOnAThread(Completion completion, vitrane::app::SignOnResponse response);

    mutable std::mutex mutex_;
    std::vector<vitrane::app::SignOnResponse> responses_;
    std::size_t next_ = 0;
    bool holding_ = false;
    std::deque<Completion> held_;
    std::vector<Completion> answered_;
    std::vector<vitrane::app::SignOnRequest> requests_;
};

} // namespace testsupport
