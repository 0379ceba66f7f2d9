/*
 * Fetches a version number over HTTP and turns it into a status. check() vets the address and
 * sends the request, onReply() parses and compares the answer, and failures on either side end in
 * fail(). The state is set before finished() is emitted, so a slot can read it or start another
 * check. A refused address emits finished() before check() returns, so connect first.
 */
#include "platform/updatechecker.h"

#include "storage/version.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool isThisComputer(const QUrl& url)
{
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace

UpdateChecker::UpdateChecker(const QUrl& server, QObject* parent)
    : QObject(parent), server(server), network(new QNetworkAccessManager(this))
{
}

QUrl UpdateChecker::endpoint() const
{
    // The leading slash replaces the server's whole path: a server path of /a/b still gives
    // /version.php.
    return server.resolved(QUrl(QStringLiteral("/version.php")));
}

QUrl UpdateChecker::downloadPage() const
{
    return server.resolved(QUrl(QStringLiteral("/download")));
}

void UpdateChecker::check()
{
    if (state == Status::Checking)
        return;
    state = Status::Checking;
    const QUrl url = endpoint();
    const bool safe = url.isValid() && !url.host().isEmpty() &&
                      (url.scheme() == QLatin1String("https") ||
                       (url.scheme() == QLatin1String("http") && isThisComputer(url)));
    if (!safe) {
        fail(QStringLiteral("Update check failed: the server %1 isn't an https address")
                 .arg(server.toString()));
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("%1/%2").arg(QStringLiteral("Pelicorda"),
                                                  QString::fromLatin1(version::kCurrent)));
    // A stalled transfer is aborted and arrives in onReply() as an error, which takes the state
    // out of Checking.
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReply(reply); });
}

void UpdateChecker::fail(const QString& why)
{
    state = Status::Failed;
    qWarning().noquote() << why;
    emit finished();
}

void UpdateChecker::onReply(QNetworkReply* reply)
{
    // The reply is still emitting its signal, so it is deleted later, from the event loop, and can
    // be read until then.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Update check failed: %1").arg(reply->errorString()));
        return;
    }
    // The one extra byte tells a full answer from an overlong one: 64 bytes are parsed, while a
    // 65th rejects the answer without reading the rest.
    const QByteArray body = reply->read(kMaxReplyBytes + 1);
    const auto reported =
        body.size() > kMaxReplyBytes ? std::nullopt : version::parse(body.toStdString());
    const auto running = version::parse(version::kCurrent);
    if (!reported || !running) {
        // Printable so a binary answer cannot garble the log.
        QString shown = QString::fromUtf8(body.left(kMaxReplyBytes));
        for (QChar& c : shown) {
            if (!c.isPrint())
                c = QLatin1Char('?');
        }
        fail(QStringLiteral("Update check failed: expected a version from %1 but got \"%2\"")
                 .arg(endpoint().toString(), shown));
        return;
    }
    latest = QString::fromStdString(version::toString(*reported));
    state = version::isOlder(*running, *reported) ? Status::UpdateAvailable : Status::UpToDate;
    qInfo().noquote() << "Update check: the latest version is" << latest << "and this is"
                      << QString::fromLatin1(version::kCurrent);
    emit finished();
}
