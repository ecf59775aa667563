#include "updater/UpdaterNetwork.h"

#include "updater/UpdaterEnvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace updater {

namespace {
constexpr const char* kRefusedProperty = "vantrellRefusedAddress";

int statusOf(const QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}
} // namespace

QNetworkReply* get(QNetworkAccessManager* net, const QUrl& url) {
    QNetworkRequest request(url);
    // Qt refuses a hop from https to http itself, before it is asked for. (Its user-verified
    // policy is no way to check each hop: Qt 6.4 ends such a reply at the second redirect, with
    // status 100 and no body.)
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = net->get(request);
    // Only where plain loopback is allowed can a hop reach here that isFetchAllowed() refuses.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (isFetchAllowed(to)) return;
        reply->setProperty(kRefusedProperty, to);
        reply->abort();
    });
    return reply;
}

QUrl refusedAddress(const QNetworkReply* reply) {
    const QUrl refused = reply->property(kRefusedProperty).toUrl();
    if (!refused.isEmpty()) return refused;
    // Qt's own refusal leaves the reply at the address it refused.
    return reply->error() == QNetworkReply::InsecureRedirectError ? reply->url() : QUrl();
}

bool hasHttpResponse(const QNetworkReply* reply) {
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
        !refusedAddress(reply).isEmpty())
        return false;
    // A status code arrives with the headers, before the body: only the errors Qt derives from
    // the status itself leave the body whole. A cut or reset transfer, a time-out or an abort
    // reports its own error (Qt keeps the first error, so an error page that was cut stays an
    // error page).
    switch (reply->error()) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError: // 400
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

bool isWholeAnswer(int status, QNetworkReply::NetworkError error) {
    return status >= 200 && status < 300 && error == QNetworkReply::NoError;
}

bool isWholeAnswer(const QNetworkReply* reply) {
    return refusedAddress(reply).isEmpty() && isWholeAnswer(statusOf(reply), reply->error());
}

QString refusedAddressReason(const QUrl& url) {
    return QStringLiteral("The address \"%1\" is not an https address.").arg(url.toDisplayString());
}

} // namespace updater
