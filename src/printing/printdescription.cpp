// What one queue prints with and offers: its papers, sides and colour as
// the service gives them, its driver's description (fetched by our own
// bounded reader) and the driver's papers and options:
// printrequests.h's Description, describe and askDescription.

#include "printing/printcolour.h"
#include "printing/printconnection.h"
#include "printing/printipp.h"
#include "printing/printjoboptions.h"
#include "printing/printoptions.h"
#include "printing/printworker.h"

#include <QRegularExpression>
#include <QUrl>

#include <cups/ppd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace tav::printservice {

using namespace ipp;

bool Description::twoSided() const
{
    return std::any_of(sides.begin(), sides.end(), [](const QString& s) { return s.startsWith(QLatin1String("two-sided")); });
}

const Media* Description::mediaNamed(const QByteArray& name, const QByteArray& keyword) const
{
    const Media* own = nullptr;
    for (const Media& m : media) {
        if (m.name != name)
            continue;
        if (!keyword.isEmpty() && m.keyword == keyword)
            return &m;
        if (!own || (own->alias && !m.alias))
            own = &m;
    }
    return own;
}

ColourMode Description::colourAsIs() const
{
    if (!colourCapable)
        return ColourMode::Grey;
    if (savedColour != ColourMode::Queue)
        return savedColour;
    return colour ? ColourMode::Colour : ColourMode::Grey;
}

Media fallbackPaper()
{
    // A quarter of an inch: within what office printers print.
    Media a4;
    a4.name = "iso_a4_210x297mm";
    a4.label = QStringLiteral("A4");
    a4.size = QSizeF(595.28, 841.89);
    a4.border = QMarginsF(18, 18, 18, 18);
    return a4;
}

Media Description::defaultPaper() const
{
    if (const Media* m = mediaNamed(defaultMedia, defaultKeyword))
        return *m;
    if (!media.isEmpty()) {
        for (const Media& m : media)
            if (m.name == "iso_a4_210x297mm")
                return m;
        return media.first();
    }
    return fallbackPaper();
}

namespace {

// The papers the queue takes, with the border of each as the service
// gives it (the driver's printable area); borderless variants do not
// narrow it.
QList<Media> mediaOf(ipp_t* attrs)
{
    // By size: a driver's sizes in points come out a little off the
    // paper's own (A4: 20990 by 29704 hundredths of a millimetre).
    QList<QPair<QSizeF, QMarginsF>> borders;
    auto borderOf = [&](int w, int l) -> QMarginsF* {
        for (auto& [size, border] : borders)
            if (sameSize(size, QSizeF(points(w), points(l))))
                return &border;
        return nullptr;
    };
    if (ipp_attribute_t* db = ippFindAttribute(attrs, "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
        for (int i = 0; i < ippGetCount(db); ++i) {
            ipp_t* col = ippGetCollection(db, i);
            ipp_attribute_t* size = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
            if (!size)
                continue;
            ipp_t* s = ippGetCollection(size, 0);
            ipp_attribute_t* x = ippFindAttribute(s, "x-dimension", IPP_TAG_INTEGER);
            ipp_attribute_t* y = ippFindAttribute(s, "y-dimension", IPP_TAG_INTEGER);
            if (!x || !y)
                continue;
            auto margin = [&](const char* n) {
                ipp_attribute_t* a = ippFindAttribute(col, n, IPP_TAG_INTEGER);
                return a ? points(ippGetInteger(a, 0)) : 0.0;
            };
            const QMarginsF m(margin("media-left-margin"), margin("media-top-margin"), margin("media-right-margin"),
                              margin("media-bottom-margin"));
            QMarginsF* b = borderOf(ippGetInteger(x, 0), ippGetInteger(y, 0));
            if (!b)
                borders.append({QSizeF(points(ippGetInteger(x, 0)), points(ippGetInteger(y, 0))), m});
            else
                *b = QMarginsF(std::max(b->left(), m.left()), std::max(b->top(), m.top()),
                               std::max(b->right(), m.right()), std::max(b->bottom(), m.bottom()));
        }
    }
    QList<Media> out;
    ipp_attribute_t* supported = ippFindAttribute(attrs, "media-supported", IPP_TAG_ZERO);
    for (int i = 0; supported && i < ippGetCount(supported); ++i) {
        const char* name = ippGetString(supported, i, nullptr);
        pwg_media_t* pwg = name ? pwgMediaForPWG(name) : nullptr;
        // A paper of the driver's own size is named "custom_..." too; the
        // bounds of the sizes a user may set are not papers.
        if (!pwg || pwg->width <= 0 || pwg->length <= 0 || qstrncmp(name, "custom_min", 10) == 0
            || qstrncmp(name, "custom_max", 10) == 0)
            continue;
        // Named once the driver or the service has been asked for its name.
        Media m;
        m.name = name;
        m.size = QSizeF(points(pwg->width), points(pwg->length));
        if (const QMarginsF* b = borderOf(pwg->width, pwg->length))
            m.border = *b;
        if (!std::any_of(out.begin(), out.end(), [&](const Media& o) { return o.name == m.name; }))
            out.append(m);
    }
    return out;
}

// A driver description fetched, or why not. No description and no error:
// the queue has no driver of its own.
struct Fetched {
    ppd_file_t* ppd = nullptr;
    QString error;
};

bool writeAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

// The answer to the description's request begun: its status, once the
// request has gone on a connection the service keeps open (on a new one
// when the service closed it meanwhile) and the user's name was given where
// the service asks for it. HTTP_STATUS_ERROR: no answer, or the call over.
http_status_t requestDescription(Call& call, const QByteArray& resource)
{
    ipp::Connection& connection = call.connection();
    bool reconnected = false, authenticated = false;
    for (;;) {
        // The service closes the connection after what it last answered:
        // opened again, under the call's cut.
        http_t* http = call.over() ? nullptr : call.http();
        if (!http)
            return HTTP_STATUS_ERROR;
        httpClearFields(http);
        httpSetField(http, HTTP_FIELD_AUTHORIZATION, httpGetAuthString(http));
        if (httpGet(http, resource.constData()) != 0) {
            // Closed by the service meanwhile: once more, on a new connection.
            if (reconnected || !connection.reconnect())
                return HTTP_STATUS_ERROR;
            reconnected = true;
            continue;
        }
        // Opened again by the library as the request went (after an HTTP
        // error): the cut follows.
        connection.follow();
        http_status_t status;
        while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE && !call.over()) {
        }
        if (call.over())
            return HTTP_STATUS_ERROR;
        // Closed unsaid as the request went: asked once more, on a new
        // connection (it only asks).
        if (status == HTTP_STATUS_ERROR && !reconnected && connection.reconnect()) {
            reconnected = true;
            continue;
        }
        // A password is declined at once (the call's password callback);
        // the local service's own certificate may still do.
        if (status == HTTP_STATUS_UNAUTHORIZED && !authenticated) {
            authenticated = true;
            if (cupsDoAuthentication(http, "GET", resource.constData()) == 0 && connection.reconnect())
                continue;
        }
        return status;
    }
}

// What the answer's status says: a description to read (true), else
// nothing of it (`*out` as it is: a queue without a driver) or a failure
// said (no answer, refused, or a password asked): a printer is never
// described without its driver unsaid.
bool aDescriptionComes(http_status_t status, Fetched* out)
{
    if (status == HTTP_STATUS_NOT_FOUND)
        return false;
    if (status == HTTP_STATUS_ERROR)
        out->error = QStringLiteral("The print service did not give the printer's driver description");
    else if (status == HTTP_STATUS_UNAUTHORIZED)
        out->error = outcomeText(Outcome::Password);
    else if (status != HTTP_STATUS_OK)
        out->error = QStringLiteral("The print service did not give the printer's driver description (%1 %2)")
                         .arg(int(status))
                         .arg(QString::fromUtf8(httpStatus(status)));
    return status == HTTP_STATUS_OK;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The description whose answer has begun on `http`, read whole into a file
// in memory (ppdOpen2() reads a file) and opened. Read by our own loop, not
// libcups' file fetch, which reads for as long as bytes keep coming: this
// one ends at the call's limit, counted from its start, and at a size no
// driver's reaches; and it tells a description whole from one cut off,
// which libcups' fetch takes for whole.
Fetched readDescription(Call& call, http_t* http)
{
    const QString cutOff = QStringLiteral("The printer's driver description came cut off");
    const QString tooLarge = QStringLiteral("The printer's driver description is larger than any printer's (over %1 MB)")
                                 .arg(kLargestAnswer >> 20);
    const bool chunked = qstricmp(httpGetField(http, HTTP_FIELD_TRANSFER_ENCODING), "chunked") == 0;
    const bool byLength = !chunked && *httpGetField(http, HTTP_FIELD_CONTENT_LENGTH) != 0;
    if (byLength && httpGetLength2(http) > kLargestAnswer)
        return {nullptr, tooLarge};
    const auto notKept = [](int error) {
        return QStringLiteral("The printer's driver description cannot be kept: %1")
            .arg(QString::fromLocal8Bit(strerror(error)));
    };
    const int fd = memfd_create("ppd", MFD_CLOEXEC);
    if (fd < 0)
        return {nullptr, notKept(errno)};
    qint64 total = 0;
    ssize_t n = 0;
    int keepError = 0;
    char buffer[32768];
    while (!call.over() && (n = httpRead2(http, buffer, sizeof buffer)) > 0) {
        total += n;
        if (total > kLargestAnswer)
            break;
        if (!writeAll(fd, buffer, size_t(n))) {
            keepError = errno ? errno : EIO;
            break;
        }
    }
    // Whole: its length read, or its last chunk; one without either ends
    // where the service closes the connection. A chunk whose size is no
    // number ends the library's reading as the last would, but leaves the
    // size it read (below 0), or bytes after it.
    const bool whole = n == 0
                       && ((httpError(http) == 0 && httpGetState(http) == HTTP_STATE_WAITING
                            && httpGetRemaining(http) == 0 && httpGetReady(http) == 0)
                           || (!chunked && !byLength && httpError(http) == EPIPE));
    if (call.over()) {
        ::close(fd);
        return {};
    }
    QString error;
    if (total > kLargestAnswer)
        error = tooLarge;
    else if (keepError)
        error = notKept(keepError);
    else if (!whole)
        error = cutOff;
    else if (::lseek(fd, 0, SEEK_SET) != 0)
        error = notKept(errno);
    cups_file_t* file = error.isEmpty() ? cupsFileOpenFd(fd, "r") : nullptr;
    if (!file) {
        const int openError = errno;
        ::close(fd);
        return {nullptr, error.isEmpty() ? notKept(openError) : error};
    }
    // The file owns the descriptor from here: closing it closes the
    // descriptor, once.
    Fetched out;
    out.ppd = ppdOpen2(file);
    cupsFileClose(file);
    return out;
}

// The queue's driver description, fetched over the call's own connection
// (libcups' own fetch opens another, without the call's limits): asked
// for, its status, then the description read. Leaves the connection fit
// for no other request when it fails.
Fetched fetchPpd(Call& call, const QByteArray& name)
{
    const QByteArray resource = "/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(name)) + ".ppd";
    Fetched out;
    if (!aDescriptionComes(requestDescription(call, resource), &out))
        return out;
    return readDescription(call, call.connection().raw());
}
#pragma GCC diagnostic pop


// A driver's keyword as the service writes it into the names it makes for
// the driver's papers: lower case, a dash between words and numbers
// ("Photo3.5x5.FB" is "photo-3-5x-5-fb").
QByteArray serviceWord(const char* keyword)
{
    QByteArray out;
    bool dash = true; // none at the start, nor two in a row
    for (const char* k = keyword; *k; ++k) {
        const char ch = *k;
        if (std::isalnum(uchar(ch))) {
            out += char(std::tolower(uchar(ch)));
            dash = false;
        } else if (ch == '-' || ch == '_' || ch == '.') {
            if (!dash)
                out += '-';
            dash = true;
        } else {
            out += ch;
            dash = false;
        }
        if (!dash
            && ((!std::isupper(uchar(ch)) && std::isalnum(uchar(ch)) && std::isupper(uchar(k[1])))
                || (!std::isdigit(uchar(ch)) && std::isdigit(uchar(k[1]))))) {
            out += '-';
            dash = true;
        }
    }
    while (out.endsWith('-'))
        out.chop(1);
    return out;
}

// A paper's size as its standard name gives it ("8.5 × 13.4 in",
// "128 × 182 mm"), else in millimetres.
QString sizeText(const Media& m)
{
    const QByteArray last = m.name.mid(m.name.lastIndexOf('_') + 1);
    const QByteArray unit = last.right(2);
    const QList<QByteArray> sides = last.chopped(std::min<qsizetype>(2, last.size())).split('x');
    bool wide = false, long_ = false;
    if ((unit == "in" || unit == "mm") && sides.size() == 2) {
        sides[0].toDouble(&wide);
        sides[1].toDouble(&long_);
    }
    if (wide && long_)
        return QStringLiteral("%1 \u00d7 %2 %3")
            .arg(QString::fromLatin1(sides[0]), QString::fromLatin1(sides[1]), QString::fromLatin1(unit));
    return QStringLiteral("%1 \u00d7 %2 mm")
        .arg(std::lround(m.size.width() * 25.4 / 72))
        .arg(std::lround(m.size.height() * 25.4 / 72));
}

// The driver's papers in its order and by its own names (its page sizes'
// texts), each under the name the service gives the paper of that size,
// with the driver's printable area as its border (the service does not
// always give it); what the service lists beyond the driver's sizes
// follows, its size beside its name. Every paper the driver lists is one,
// two of a size too: the service may list them under one name, and their
// keywords tell them apart. The paper the user saved, else the driver's
// default, is the default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QList<Media> driverPapers(ppd_file_t* ppd, const QList<Media>& service, const OptionList& saved,
                          QByteArray& defaultMedia, QByteArray& defaultKeyword)
{
    const QByteArray savedMedia = optionValue(saved, "media").split(',').value(0);
    const QByteArray savedSize = savedMedia.isEmpty() ? optionValue(saved, "PageSize") : savedMedia;
    ppd_option_t* sizes = ppdFindOption(ppd, "PageSize");
    if (!sizes)
        return service;
    QList<Media> out;
    QList<bool> taken(service.size(), false);
    auto take = [&](Media& m, const std::function<bool(const Media&)>& fits) {
        for (qsizetype k = 0; k < service.size() && m.name.isEmpty(); ++k)
            if (!taken[k] && fits(service[k])) {
                taken[k] = true;
                m.name = service[k].name;
            }
    };
    for (int i = 0; i < sizes->num_choices; ++i) {
        const ppd_choice_t& c = sizes->choices[i];
        ppd_size_t* z = qstrcmp(c.choice, "Custom") == 0 ? nullptr : ppdPageSize(ppd, c.choice);
        if (!z || z->width <= 0 || z->length <= 0)
            continue;
        Media m;
        m.keyword = c.choice;
        m.label = QString::fromUtf8(c.text[0] ? c.text : c.choice);
        m.size = QSizeF(z->width, z->length);
        m.border = QMarginsF(z->left, z->length - z->top, z->width - z->right, z->bottom);
        // The service's paper of the driver's keyword: its standard name, or
        // the name the service made of the keyword ("Photo4x6.FB" is
        // "oe_photo-4x-6-fb_4x6in").
        pwg_media_t* pwg = pwgMediaForPPD(c.choice);
        if (pwg && !sameSize(QSizeF(points(pwg->width), points(pwg->length)), m.size))
            pwg = nullptr;
        const QByteArray made = '_' + serviceWord(c.choice) + '_';
        take(m, [&](const Media& s) {
            return sameSize(s.size, m.size) && ((pwg && s.name == pwg->pwg) || s.name.contains(made));
        });
        // Else a paper of its size the service lists, not named yet.
        take(m, [&](const Media& s) { return sameSize(s.size, m.size); });
        out.append(m);
    }
    // The rest by the standard paper nearest their size, as the service
    // names a size a little off a standard one ("B6" of 364 x 517 pt is JIS
    // B6): that paper, listed and not named yet, is the driver's.
    for (Media& m : out) {
        if (!m.name.isEmpty())
            continue;
        const pwg_media_t* near = pwgMediaForSize(int(std::lround(m.size.width() * 2540 / 72)),
                                                  int(std::lround(m.size.height() * 2540 / 72)));
        if (near && near->pwg)
            take(m, [&](const Media& s) { return s.name == near->pwg; });
    }
    // Else the paper the service lists it under with another of the driver's;
    // else its standard name.
    for (Media& m : out) {
        for (qsizetype k = 0; k < service.size() && m.name.isEmpty(); ++k)
            if (sameSize(service[k].size, m.size))
                m.name = service[k].name;
        if (m.name.isEmpty()) {
            pwg_media_t* pwg = pwgMediaForPPD(m.keyword.constData());
            if (!pwg || !sameSize(QSizeF(points(pwg->width), points(pwg->length)), m.size))
                pwg = pwgMediaForSize(int(std::lround(m.size.width() * 2540 / 72)),
                                      int(std::lround(m.size.height() * 2540 / 72)));
            if (pwg)
                m.name = pwg->pwg;
        }
    }
    out.removeIf([](const Media& m) { return m.name.isEmpty(); });
    // Of the driver's papers under one name, the service prints the first.
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i].alias = std::any_of(out.begin(), out.begin() + i, [&](const Media& o) { return o.name == out[i].name; });
    // The paper saved by the driver's keyword; nothing saved: the driver's
    // default, unless the service's default is another paper (it names
    // none where the driver's is a second paper of a size).
    const QByteArray byDefault = savedSize.isEmpty() ? QByteArray(sizes->defchoice) : savedSize;
    for (const Media& m : out)
        if (m.keyword == byDefault && (!savedSize.isEmpty() || defaultMedia.isEmpty() || m.name == defaultMedia)) {
            defaultMedia = m.name;
            defaultKeyword = m.keyword;
        }
    // A paper the service adds is told from the driver's by its size.
    for (qsizetype k = 0; k < service.size(); ++k)
        if (!taken[k]) {
            Media m = service[k];
            pwg_media_t* pwg = pwgMediaForPWG(m.name.constData());
            const QString name = QString::fromUtf8(pwg && pwg->ppd && *pwg->ppd ? pwg->ppd : m.name.constData());
            m.label = QStringLiteral("%1 (%2)").arg(name, sizeText(m));
            out.append(m);
        }
    return out;
}
#pragma GCC diagnostic pop

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// A value of the user's own for an option of one measure, with its unit: as
// saved where it names one ("60mm"), else the driver's (points). A value
// of several parameters, or of a number without a unit, is shown as saved.
QString customValueText(ppd_coption_t* custom, const QByteArray& value)
{
    const QString v = QString::fromUtf8(value);
    ppd_cparam_t* param = ppdFirstCustomParam(custom);
    if (!param || ppdNextCustomParam(custom) || param->type != PPD_CUSTOM_POINTS || value.startsWith('{'))
        return v;
    static const QRegularExpression withUnit(QStringLiteral("^\\s*([-+]?[0-9.]+)\\s*(mm|cm|m|in|ft|pt)?\\s*$"));
    const QRegularExpressionMatch m = withUnit.match(v);
    if (!m.hasMatch())
        return v;
    const QString unit = m.captured(2).isEmpty() ? QStringLiteral("pt") : m.captured(2);
    return QStringLiteral("%1 %2").arg(m.captured(1), unit);
}
#pragma GCC diagnostic pop

// The driver's own options, as its description offers them, with the
// choices the user saved marked. The paper, the sides and the colour have
// fields of their own; the papers become the driver's (driverPapers()).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QList<Property> driverProperties(Call& call, const QByteArray& name, const OptionList& saved, QList<Media>& media,
                                 QByteArray& defaultMedia, QByteArray& defaultKeyword, DriverColour& colour,
                                 QString* error)
{
    QList<Property> out;
    const Fetched fetched = fetchPpd(call, name);
    *error = fetched.error;
    ppd_file_t* ppd = fetched.ppd;
    if (!ppd)
        return out;
    // The driver's texts in the user's language, where it has them.
    ppdLocalize(ppd);
    media = driverPapers(ppd, media, saved, defaultMedia, defaultKeyword);
    ppdMarkDefaults(ppd);
    cups_option_t* options = nullptr;
    int n = 0;
    for (const auto& o : saved)
        n = cupsAddOption(o.first.constData(), o.second.constData(), n, &options);
    cupsMarkOptions(ppd, n, options);
    cupsFreeOptions(n, options);
    // The driver's colour option is the dialog's colour field.
    colour = driverColour(ppd, saved);
    static const char* const kFields[] = {"PageSize", "PageRegion", "Duplex", "ColorModel"};
    auto take = [&](const ppd_option_t* o, const QString& group) {
        if (std::any_of(std::begin(kFields), std::end(kFields), [&](const char* f) { return qstrcmp(o->keyword, f) == 0; })
            || colour.option == o->keyword || o->num_choices < 1)
            return;
        Property p;
        p.keyword = o->keyword;
        p.label = QString::fromUtf8(o->text[0] ? o->text : o->keyword);
        p.group = group;
        // An option that also takes a value of the user's own has a choice
        // "Custom" that stands for that value: sent bare, it names none the
        // driver can read. Only a value saved is offered, as it is saved.
        ppd_coption_t* custom = ppdFindCustomOption(ppd, o->keyword);
        const bool ownValue = custom != nullptr;
        for (int i = 0; i < o->num_choices; ++i) {
            const ppd_choice_t& c = o->choices[i];
            const QString text = QString::fromUtf8(c.text[0] ? c.text : c.choice);
            if (ownValue && qstrcmp(c.choice, "Custom") == 0) {
                const QByteArray value = optionValue(saved, o->keyword);
                if (!c.marked || !value.startsWith("Custom."))
                    continue;
                p.choices.append({value, QStringLiteral("%1 (%2)").arg(text, customValueText(custom, value.mid(7)))});
                p.current = value;
                continue;
            }
            p.choices.append({c.choice, text});
            if (c.marked)
                p.current = c.choice;
        }
        if (p.current.isEmpty())
            p.current = o->defchoice;
        out.append(p);
    };
    // In the driver's groups and order (its options by keyword would be in
    // the alphabet's); a subgroup's options go with its group's.
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t& group = ppd->groups[g];
        const QString text = QString::fromUtf8(group.text[0] ? group.text : group.name);
        for (int i = 0; i < group.num_options; ++i)
            take(&group.options[i], text);
        for (int s = 0; s < group.num_subgroups; ++s)
            for (int i = 0; i < group.subgroups[s].num_options; ++i)
                take(&group.subgroups[s].options[i], text);
    }
    ppdClose(ppd);
    return out;
}
#pragma GCC diagnostic pop

void describeOn(Call& call, const QString& queue, Description& d)
{
    d.queue = queue;
    const Destination dest = Destination::parse(queue);
    const QByteArray name = dest.name.toUtf8();
    d.saved = savedOn(call.connection(), queue).options;
    d.savedColour = savedColourOf(d.saved);
    ipp_t* req = request(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    static const char* const kWanted[] = {"media-supported", "media-default", "media-col-database",
                                          "sides-supported", "sides-default", "print-color-mode-supported",
                                          "print-color-mode-default", "orientation-requested-default",
                                          "printer-type", "color-supported"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kWanted)), nullptr,
                  kWanted);
    ipp_t* resp = call.connection().ask(req, "/");
    if (!resp || failed()) {
        // No reason given: that the printer does not answer says it all.
        d.error = lastError("");
        ippDelete(resp);
        return;
    }
    d.media = mediaOf(resp);
    d.defaultMedia = pwgName(optionValue(d.saved, "media").split(',').value(0));
    if (d.defaultMedia.isEmpty())
        d.defaultMedia = pwgName(optionValue(d.saved, "PageSize"));
    if (d.defaultMedia.isEmpty())
        d.defaultMedia = pwgName(text(ippFindAttribute(resp, "media-default", IPP_TAG_ZERO)).toUtf8());
    if (ipp_attribute_t* s = ippFindAttribute(resp, "sides-supported", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(s); ++i)
            d.sides << QString::fromUtf8(ippGetString(s, i, nullptr));
    d.sidesDefault = text(ippFindAttribute(resp, "sides-default", IPP_TAG_KEYWORD));
    if (!optionValue(d.saved, "sides").isEmpty())
        d.sidesDefault = QString::fromUtf8(optionValue(d.saved, "sides"));

    ipp_attribute_t* type = ippFindAttribute(resp, "printer-type", IPP_TAG_ENUM);
    ipp_attribute_t* colourSupported = ippFindAttribute(resp, "color-supported", IPP_TAG_BOOLEAN);
    d.colourCapable = (type && (ippGetInteger(type, 0) & CUPS_PRINTER_COLOR))
                      || (colourSupported && ippGetBoolean(colourSupported, 0));
    QByteArray mode = optionValue(d.saved, "print-color-mode");
    if (mode.isEmpty())
        mode = text(ippFindAttribute(resp, "print-color-mode-default", IPP_TAG_KEYWORD)).toUtf8();
    d.colour = d.colourCapable && mode != "monochrome" && mode != "process-monochrome";

    QByteArray orientation = optionValue(d.saved, "orientation-requested");
    if (orientation.isEmpty())
        if (ipp_attribute_t* o = ippFindAttribute(resp, "orientation-requested-default", IPP_TAG_ENUM))
            orientation = QByteArray::number(ippGetInteger(o, 0));
    const QByteArray landscape = optionValue(d.saved, "landscape");
    d.landscape = orientation == "4" || orientation == "5"
                  || (!landscape.isNull() && landscape.toLower() != "false" && landscape.toLower() != "no");
    ippDelete(resp);
    QString driverError;
    DriverColour colour;
    d.properties
        = driverProperties(call, name, d.saved, d.media, d.defaultMedia, d.defaultKeyword, colour, &driverError);
    // Without its driver's description the printer's options and borders
    // are not known: it is not described at all.
    if (!driverError.isEmpty()) {
        d = Description();
        d.queue = queue;
        d.error = driverError;
        return;
    }
    // A colour saved by the driver's own option is what the driver prints
    // by it; nothing saved, the driver's choice in force is the queue's own.
    d.colourOption = colour.option;
    d.driverGrey = colour.grey;
    d.driverColour = colour.colour;
    d.driverAsIs = colour.asIs;
    if (colour.saved != ColourMode::Queue)
        d.savedColour = colour.saved;
    if (d.savedColour == ColourMode::Queue && colour.asIs != ColourMode::Queue)
        d.colour = d.colourCapable && colour.asIs == ColourMode::Colour;
    // A paper the driver does not name keeps the one of its standard size.
    for (Media& m : d.media)
        if (m.label.isEmpty()) {
            pwg_media_t* pwg = pwgMediaForPWG(m.name.constData());
            m.label = QString::fromUtf8(pwg && pwg->ppd && *pwg->ppd ? pwg->ppd : m.name.constData());
        }
    // Every name once: papers of one name have their sizes beside it, and
    // those of one size as well the driver's keyword.
    for (const bool bySize : {true, false}) {
        QList<bool> shared;
        for (const Media& m : d.media)
            shared << (std::count_if(d.media.cbegin(), d.media.cend(),
                                     [&](const Media& o) { return o.label == m.label; })
                       > 1);
        for (qsizetype i = 0; i < d.media.size(); ++i) {
            Media& m = d.media[i];
            if (shared[i])
                m.label += QStringLiteral(" (%1)").arg(
                    bySize ? sizeText(m) : QString::fromUtf8(m.keyword.isEmpty() ? m.name : m.keyword));
        }
    }
    // The default named as the service or the user named it: the paper
    // listed of its size.
    if (!d.defaultMedia.isEmpty() && !d.mediaNamed(d.defaultMedia))
        if (pwg_media_t* pwg = pwgMediaForPWG(d.defaultMedia.constData()))
            for (const Media& m : d.media)
                if (sameSize(m.size, QSizeF(points(pwg->width), points(pwg->length)))) {
                    d.defaultMedia = m.name;
                    break;
                }
    d.answered = true;
}

} // namespace

Description describe(const QString& queue, const QObject* owner)
{
    auto got = std::make_shared<Description>();
    const Outcome o = runBounded([got, queue](Call& c) { describeOn(c, queue, *got); }, owner);
    if (o != Outcome::Done) {
        Description out;
        out.queue = queue;
        out.error = outcomeText(o);
        out.abandoned = o == Outcome::Abandoned;
        return out;
    }
    return *got;
}

void askDescription(QObject* context, const QString& queue, std::function<void(const Description&)> done)
{
    auto got = std::make_shared<Description>();
    runLater(context, [got, queue](Call& c) { describeOn(c, queue, *got); },
             [got, queue, done](Outcome o) {
                 if (o != Outcome::Done) {
                     Description out;
                     out.queue = queue;
                     out.error = outcomeText(o);
                     done(out);
                 } else {
                     done(*got);
                 }
             });
}

} // namespace tav::printservice
