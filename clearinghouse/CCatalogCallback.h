#pragma once

#include "platform/com/MvError.h"

#include <QString>

#include <optional>

// What the listener of a catalog sending hears, one call per step of the sender.
class CCatalogCallbackEvents
{
public:
    virtual ~CCatalogCallbackEvents() = default;
    virtual void OnStartFilter(qint64 totalBytes, bool& cancel) = 0;
    virtual void OnFilterProgress(qint64 bytesRead, double percent, bool& cancel) = 0;
    virtual void OnFilterCompletion(qint64 bytesRead) = 0;
    virtual void SendChunk(const QString& chunk, int blockNumber, int blockTotal, bool& cancel) = 0;
    virtual void SendComplete() = 0;
    virtual void OnError(const QString& errorMessage) = 0;
};

// The event source between the catalog sender and its listener. The sender raises; an
// MvError that the listener throws comes back to the sender as the result of the event,
// so a listener's failure never unwinds through the sender.
class CCatalogCallback
{
public:
    void setListener(CCatalogCallbackEvents* listener) { listener_ = listener; }
    CCatalogCallbackEvents* listener() const { return listener_; }

    std::optional<MvError> raiseStartFilter(qint64 totalBytes, bool& cancel);
    std::optional<MvError> raiseFilterProgress(qint64 bytesRead, double percent, bool& cancel);
    std::optional<MvError> raiseFilterCompletion(qint64 bytesRead);
    std::optional<MvError> raiseSendChunk(const QString& chunk, int blockNumber, int blockTotal,
                                          bool& cancel);
    std::optional<MvError> raiseSendComplete();
    std::optional<MvError> raiseError(const QString& errorMessage);

private:
    template <class F> std::optional<MvError> raise(F&& call);
    CCatalogCallbackEvents* listener_ = nullptr;
};
