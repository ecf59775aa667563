#pragma once
// The updater's HTTP requests. GUI thread only.

#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace updater {

// A GET that follows at most 10 redirects, each only to an address isFetchAllowed() accepts; a
// refused redirect aborts the reply (see refusedAddress). Certificates are checked as Qt does by
// default; no error is ever ignored. The reply belongs to net.
QNetworkReply* get(QNetworkAccessManager* net, const QUrl& url);

// Where a reply was aborted for a refused redirect; empty otherwise.
QUrl refusedAddress(const QNetworkReply* reply);

// True when an HTTP response arrived (whatever its status); false for a connection failure.
bool hasHttpResponse(const QNetworkReply* reply);

// "The address … is not an https address.", for a refused address.
QString refusedAddressReason(const QUrl& url);

} // namespace updater
