#include "testsupport/signon/ScriptedSignOnClient.h"

#include <thread>

namespace testsupport {

using vitrane::app::SignOnResponse;

void ScriptedSignOnClient::script(std::vector<SignOnResponse> responses)
{
    const std::lock_guard lock(mutex_);
    responses_ = std::move(responses);
    next_ = 0;
}

void ScriptedSignOnClient::setHolding(bool holding)
{
    const std::lock_guard lock(mutex_);
    holding_ = holding;
}

std::vector<vitrane::app::SignOnRequest> ScriptedSignOnClient::requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

SignOnResponse ScriptedSignOnClient::nextResponse()
{
    if (responses_.empty())
        return SignOnResponse{.userName = "staff", .serviceTicket = "ticket", .authType = 1};
    const auto& response = responses_[std::min(next_, responses_.size() - 1)];
    ++next_;
    return response;
}

void ScriptedSignOnClient::answerOnAThread(Completion completion, SignOnResponse response)
{
    // Joined here: the completion only hands its work on, as the real service's does.
    std::thread([completion = std::move(completion), response = std::move(response)] { completion(response); }).join();
}

void ScriptedSignOnClient::authenticate(const vitrane::app::SignOnRequest& request, Completion completion)
{
    SignOnResponse response;
    {
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
        answered_.push_back(completion);
        if (holding_) {
            held_.push_back(std::move(completion));
            return;
        }
        response = nextResponse();
    }
    answerOnAThread(std::move(completion), std::move(response));
}

void ScriptedSignOnClient::answerHeld()
{
    std::vector<std::pair<Completion, SignOnResponse>> answers;
    {
        const std::lock_guard lock(mutex_);
        while (!held_.empty()) {
            answers.emplace_back(std::move(held_.front()), nextResponse());
            held_.pop_front();
        }
    }
    for (auto& [completion, response] : answers)
        answerOnAThread(std::move(completion), std::move(response));
}

void ScriptedSignOnClient::answerAgain(const SignOnResponse& response)
{
    Completion completion;
    {
        const std::lock_guard lock(mutex_);
        if (answered_.empty())
            return;
        completion = answered_.front();
    }
    answerOnAThread(std::move(completion), response);
}

} // namespace testsupport
