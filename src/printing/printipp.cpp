#include "printing/printipp.h"

#include <cmath>
#include <cstring>

namespace tav::printservice::ipp {

QString lastError(const char* otherwise)
{
    const char* s = cupsLastErrorString();
    // A connection cut off leaves a success, or the text of no system error
    // ("Success"), as the last word: no reason to show.
    if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING || !s || !*s || qstrcmp(s, strerror(0)) == 0)
        return QString::fromUtf8(otherwise);
    return QString::fromUtf8(s);
}

bool failed() { return cupsLastError() > IPP_STATUS_OK_CONFLICTING; }

ipp_t* request(ipp_op_t op)
{
    ipp_t* r = ippNewRequest(op);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
}

QByteArray printerUri(const QByteArray& name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.constData());
    return uri;
}

QString text(ipp_attribute_t* a) { return a ? QString::fromUtf8(ippGetString(a, 0, nullptr)) : QString(); }

// The PWG name of a paper named either way ("iso_a4_210x297mm", "A4").
QByteArray pwgName(const QByteArray& any)
{
    if (any.isEmpty())
        return {};
    pwg_media_t* m = pwgMediaForPWG(any.constData());
    if (!m)
        m = pwgMediaForPPD(any.constData());
    if (!m)
        m = pwgMediaForLegacy(any.constData());
    return m ? QByteArray(m->pwg) : QByteArray();
}

double points(int hundredthsOfMm) { return hundredthsOfMm * 72.0 / 2540.0; }

bool sameSize(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) < 1 && std::abs(a.height() - b.height()) < 1;
}

} // namespace tav::printservice::ipp
