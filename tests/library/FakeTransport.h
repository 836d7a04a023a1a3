#pragma once

#include "net/Transfer.h"

#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// What the fake server answers for one address.
struct FakeResponse
{
    std::string body;
    yomikura::TransferStatus status = yomikura::TransferStatus::Ok;
    long httpCode = 200;
    // The body arrives in this many pieces, with a progress call after each.
    int pieces = 1;
    // After the body, the transfer hangs: it keeps calling progress with no
    // new bytes until progress asks it to stop (or gives up as stalled).
    bool hangs = false;
    // The transfer throws, as an allocation that fails would.
    bool throws = false;
};

// A Transport that answers from memory, so the store run's steps can be
// tested without sockets. An address it does not know cannot be reached.
class FakeTransport : public yomikura::Transport
{
public:
    bool tls = true;
    std::map<std::string, FakeResponse> responses;

    // Every request made, in order.
    std::vector<yomikura::TransferRequest> requests;
    // How many transfers a progress callback cancelled.
    int cancelledByProgress = 0;
    // Turns given to the requests' whileWaiting work, and those it used.
    int whileWaitingTurns = 0;
    int workDoneWhileWaiting = 0;

    bool tlsAvailable() const override { return tls; }

    yomikura::TransferResult get(const yomikura::TransferRequest& request,
                                 const yomikura::TransferProgress& progress = {}) override
    {
        using yomikura::TransferStatus;
        requests.push_back(request);
        const bool inMemory = request.target.empty();
        std::ofstream out;
        if (!inMemory) {
            out.open(request.target, std::ios::binary | std::ios::trunc);
            if (!out)
                return answer(TransferStatus::TargetNotWritable, 0, 0, "cannot create the target");
        }
        const auto known = responses.find(request.url);
        if (known == responses.end())
            return answer(TransferStatus::ConnectFailed, 0, 0, "no such host");
        const FakeResponse& response = known->second;
        if (response.throws)
            throw std::runtime_error("fake transfer threw");

        const std::uint64_t total = response.body.size();
        std::uint64_t sent = 0;
        for (int piece = 1; piece <= response.pieces; ++piece) {
            // The caller's work gets one turn while each piece is on its way.
            if (request.whileWaiting)
                workDoneWhileWaiting += giveTurn(request.whileWaiting);
            const std::uint64_t end =
                total * static_cast<std::uint64_t>(piece) / static_cast<std::uint64_t>(response.pieces);
            if (!inMemory) {
                out.write(response.body.data() + sent, static_cast<std::streamsize>(end - sent));
                out.flush();
            }
            sent = end;
            if (!keepGoing(progress, sent, total))
                return answer(TransferStatus::Cancelled, response.httpCode, sent, "cancelled");
        }
        for (int tick = 0; response.hangs && tick < kHangTicks; ++tick) {
            if (!keepGoing(progress, sent, total))
                return answer(TransferStatus::Cancelled, response.httpCode, sent, "cancelled");
        }
        if (response.hangs)
            return answer(TransferStatus::Stalled, response.httpCode, sent, "stalled");
        const bool ok = response.status == TransferStatus::Ok;
        return answer(response.status, response.httpCode, sent, ok ? "" : "fake failure",
                      ok && inMemory ? response.body : std::string());
    }

private:
    static constexpr int kHangTicks = 1000;

    int giveTurn(const std::function<bool()>& work)
    {
        ++whileWaitingTurns;
        return work() ? 1 : 0;
    }

    static yomikura::TransferResult answer(yomikura::TransferStatus status, long httpCode,
                                           std::uint64_t bytes, std::string error, std::string body = {})
    {
        return {status, httpCode, bytes, std::move(error), std::move(body)};
    }

    bool keepGoing(const yomikura::TransferProgress& progress, std::uint64_t sent, std::uint64_t total)
    {
        if (!progress || progress(sent, total))
            return true;
        ++cancelledByProgress;
        return false;
    }
};
