#include "updater/UpdaterNetwork.h"

#include "updater/UpdaterEnvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace updater {

namespace {
constexpr const char* kRefusedProperty = "vantrellRefusedAddress";
}

QNetworkReply* get(QNetworkAccessManager* net, const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    QNetworkReply* reply = net->get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (isFetchAllowed(to)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        reply->setProperty(kRefusedProperty, to);
        reply->abort();
    });
    return reply;
}

QUrl refusedAddress(const QNetworkReply* reply) {
    return reply->property(kRefusedProperty).toUrl();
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

QString refusedAddressReason(const QUrl& url) {
    return QStringLiteral("The address \"%1\" is not an https address.").arg(url.toDisplayString());
}

} // namespace updater
