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
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
           refusedAddress(reply).isEmpty();
}

QString refusedAddressReason(const QUrl& url) {
    return QStringLiteral("The address \"%1\" is not an https address.").arg(url.toDisplayString());
}

} // namespace updater
