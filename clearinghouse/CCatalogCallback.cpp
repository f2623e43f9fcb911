#include "clearinghouse/CCatalogCallback.h"

template <class F> std::optional<MvError> CCatalogCallback::raise(F&& call)
{
    if (!listener_)
        return std::nullopt;
    try {
        call(*listener_);
    } catch (const MvError& e) {
        return e;
    } catch (const std::exception& e) {
        return MvError(0, QStringLiteral("CCatalogCallback"), QString::fromLocal8Bit(e.what()));
    }
    return std::nullopt;
}

std::optional<MvError> CCatalogCallback::raiseStartFilter(qint64 totalBytes, bool& cancel)
{
    return raise([&](CCatalogCallbackEvents& l) { l.OnStartFilter(totalBytes, cancel); });
}

std::optional<MvError> CCatalogCallback::raiseFilterProgress(qint64 bytesRead, double percent,
                                                             bool& cancel)
{
    return raise(
        [&](CCatalogCallbackEvents& l) { l.OnFilterProgress(bytesRead, percent, cancel); });
}

std::optional<MvError> CCatalogCallback::raiseFilterCompletion(qint64 bytesRead)
{
    return raise([&](CCatalogCallbackEvents& l) { l.OnFilterCompletion(bytesRead); });
}

std::optional<MvError> CCatalogCallback::raiseSendChunk(const QString& chunk, int blockNumber,
                                                        int blockTotal, bool& cancel)
{
    return raise(
        [&](CCatalogCallbackEvents& l) { l.SendChunk(chunk, blockNumber, blockTotal, cancel); });
}

std::optional<MvError> CCatalogCallback::raiseSendComplete()
{
    return raise([&](CCatalogCallbackEvents& l) { l.SendComplete(); });
}

std::optional<MvError> CCatalogCallback::raiseError(const QString& errorMessage)
{
    return raise([&](CCatalogCallbackEvents& l) { l.OnError(errorMessage); });
}
