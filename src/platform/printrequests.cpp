#include "platform/printrequests.h"

#include "platform/printtesting.h"
#include "platform/printwithdrawal.h"
#include "platform/printworker.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace tav::printservice {

// Options and saved choices ------------------------------------------------

void setOption(OptionList& options, const QByteArray& name, const QByteArray& value)
{
    for (auto& o : options)
        if (o.first == name) {
            o.second = value;
            return;
        }
    options.append({name, value});
}

QByteArray optionValue(const OptionList& options, const QByteArray& name)
{
    QByteArray value;
    for (const auto& o : options)
        if (o.first == name)
            value = o.second; // a later one takes an earlier one's place
    return value;
}

Destination Destination::parse(const QString& queue)
{
    const qsizetype slash = queue.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {queue, {}};
    return {queue.left(slash), queue.mid(slash + 1)};
}

OptionList SavedOptions::optionsOf(const QString& queue) const
{
    const Destination d = Destination::parse(queue);
    OptionList out;
    auto take = [&](const QString& name) {
        for (const auto& [dest, options] : destinations)
            if (dest == name)
                for (const auto& o : options)
                    setOption(out, o.first, o.second);
    };
    take(d.name);
    if (!d.instance.isEmpty())
        take(queue);
    return out;
}

void parseLpoptions(const QByteArray& text, SavedOptions& into)
{
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype space = line.indexOf(' ');
        const QByteArray word = (space < 0 ? line : line.left(space)).toLower();
        if (word != "default" && word != "dest")
            continue;
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
        const qsizetype end = rest.indexOf(' ');
        const QString name = QString::fromUtf8(end < 0 ? rest : rest.left(end));
        if (name.isEmpty())
            continue;
        OptionList options;
        if (end >= 0) {
            cups_option_t* parsed = nullptr;
            const int n = cupsParseOptions(rest.mid(end + 1).constData(), 0, &parsed);
            for (int i = 0; i < n; ++i)
                setOption(options, parsed[i].name, parsed[i].value);
            cupsFreeOptions(n, parsed);
        }
        if (word == "default")
            into.defaultDestination = name;
        bool merged = false;
        for (auto& [dest, held] : into.destinations)
            if (dest == name) {
                for (const auto& o : options)
                    setOption(held, o.first, o.second);
                merged = true;
            }
        if (!merged)
            into.destinations.append({name, options});
    }
}

SavedOptions readSavedOptions()
{
    SavedOptions saved;
    const QByteArray root = qEnvironmentVariableIsSet("CUPS_SERVERROOT") ? qgetenv("CUPS_SERVERROOT") : "/etc/cups";
    for (const QString& file : {QString::fromLocal8Bit(root) + QStringLiteral("/lpoptions"),
                                QDir::homePath() + QStringLiteral("/.cups/lpoptions")}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            parseLpoptions(f.read(1 << 20), saved);
    }
    // The environment names the default before the files; "lp" is the
    // historical placeholder, not a choice.
    for (const char* var : {"LPDEST", "PRINTER"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty() && !(qstrcmp(var, "PRINTER") == 0 && v == QLatin1String("lp"))) {
            saved.defaultDestination = v;
            break;
        }
    }
    return saved;
}

// Answers ---------------------------------------------------------------------

bool Survey::has(const QString& queue) const { return find(queue) != nullptr; }

const Queue* Survey::find(const QString& queue) const
{
    const QString name = Destination::parse(queue).name;
    if (name.isEmpty())
        return nullptr;
    for (const Queue& q : queues)
        if (q.name == name)
            return &q;
    return nullptr;
}

bool Description::twoSided() const
{
    return std::any_of(sides.begin(), sides.end(), [](const QString& s) { return s.startsWith(QLatin1String("two-sided")); });
}

const Media* Description::mediaNamed(const QByteArray& name) const
{
    for (const Media& m : media)
        if (m.name == name)
            return &m;
    return nullptr;
}

Media fallbackPaper()
{
    // A quarter of an inch: within what office printers print.
    return {"iso_a4_210x297mm", QStringLiteral("A4"), QSizeF(595.28, 841.89), QMarginsF(18, 18, 18, 18)};
}

Media Description::defaultPaper() const
{
    if (const Media* m = mediaNamed(defaultMedia))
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

// The papers the queue takes, with the border of each as the service
// gives it (the driver's printable area); borderless variants do not
// narrow it.
QList<Media> mediaOf(ipp_t* attrs)
{
    // By size, in hundredths of a millimetre: a driver's sizes in points
    // come out a little off the paper's own (A4: 20990 by 29704).
    QList<QPair<QSize, QMarginsF>> borders;
    auto borderOf = [&](int w, int l) -> QMarginsF* {
        for (auto& [size, border] : borders)
            if (std::abs(size.width() - w) <= 50 && std::abs(size.height() - l) <= 50)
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
                borders.append({QSize(ippGetInteger(x, 0), ippGetInteger(y, 0)), m});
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The queue's driver description, fetched over the call's own connection
// (libcups' own fetch opens another, without the call's limits); null when
// it has none or the call ends first.
ppd_file_t* fetchPpd(http_t* http, const QByteArray& name)
{
    const int fd = memfd_create("ppd", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const QByteArray resource = "/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(name)) + ".ppd";
    ppd_file_t* ppd = nullptr;
    if (cupsGetFd(http, resource.constData(), fd) == HTTP_STATUS_OK && ::lseek(fd, 0, SEEK_SET) == 0)
        ppd = ppdOpenFd(fd);
    ::close(fd);
    return ppd;
}
#pragma GCC diagnostic pop


// Within a point: drivers list papers that differ by one (A6 and a photo
// paper of 297 x 421).
bool sameSize(const QSizeF& a, double width, double length, double within = 0.9)
{
    return std::abs(a.width() - width) < within && std::abs(a.height() - length) < within;
}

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

// The driver's papers in its order and by its own names (its page sizes'
// texts), each under the name the service gives the paper of that size,
// with the driver's printable area as its border (the service does not
// always give it). A size listed before is the same paper to the service
// and is left out; what the service lists beyond the driver's sizes follows.
// A paper the user saved by the driver's keyword is the default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QList<Media> driverPapers(ppd_file_t* ppd, const QList<Media>& service, const OptionList& saved,
                          QByteArray& defaultMedia)
{
    QByteArray savedSize = optionValue(saved, "media").split(',').value(0);
    if (savedSize.isEmpty())
        savedSize = optionValue(saved, "PageSize");
    ppd_option_t* sizes = ppdFindOption(ppd, "PageSize");
    if (!sizes)
        return service;
    QList<Media> out;
    QList<bool> taken(service.size(), false);
    for (int i = 0; i < sizes->num_choices; ++i) {
        const ppd_choice_t& c = sizes->choices[i];
        ppd_size_t* z = qstrcmp(c.choice, "Custom") == 0 ? nullptr : ppdPageSize(ppd, c.choice);
        if (!z || z->width <= 0 || z->length <= 0)
            continue;
        Media m;
        m.label = QString::fromUtf8(c.text[0] ? c.text : c.choice);
        m.size = QSizeF(z->width, z->length);
        m.border = QMarginsF(z->left, z->length - z->top, z->width - z->right, z->bottom);
        // The service's paper of the driver's keyword: its standard name, or
        // the name the service made of the keyword ("Photo4x6.FB" is
        // "oe_photo-4x-6-fb_4x6in"). Else one of its size, unless a size
        // listed already is the one the service made of both.
        pwg_media_t* pwg = pwgMediaForPPD(c.choice);
        if (pwg && !sameSize(QSizeF(points(pwg->width), points(pwg->length)), z->width, z->length, 1.5))
            pwg = nullptr;
        const QByteArray made = '_' + serviceWord(c.choice) + '_';
        for (qsizetype k = 0; k < service.size() && m.name.isEmpty(); ++k)
            if (!taken[k] && sameSize(service[k].size, z->width, z->length, 1.5)
                && ((pwg && service[k].name == pwg->pwg) || service[k].name.contains(made))) {
                taken[k] = true;
                m.name = service[k].name;
            }
        if (m.name.isEmpty()) {
            const auto listed = std::find_if(out.begin(), out.end(),
                                             [&](const Media& o) { return sameSize(o.size, z->width, z->length, 0.1); });
            if (listed != out.end()) {
                if (savedSize == c.choice)
                    defaultMedia = listed->name;
                continue;
            }
        }
        for (qsizetype k = 0; k < service.size() && m.name.isEmpty(); ++k)
            if (!taken[k] && sameSize(service[k].size, z->width, z->length)) {
                taken[k] = true;
                m.name = service[k].name;
            }
        if (m.name.isEmpty()) {
            if (!pwg)
                pwg = pwgMediaForSize(int(std::lround(z->width * 2540 / 72)), int(std::lround(z->length * 2540 / 72)));
            // A name taken already: the service has the two as one paper.
            if (!pwg || std::any_of(out.begin(), out.end(), [&](const Media& o) { return o.name == pwg->pwg; })
                || std::any_of(service.begin(), service.end(), [&](const Media& o) { return o.name == pwg->pwg; }))
                continue;
            m.name = pwg->pwg;
        }
        if (savedSize == c.choice)
            defaultMedia = m.name;
        out.append(m);
    }
    for (qsizetype k = 0; k < service.size(); ++k)
        if (!taken[k])
            out.append(service[k]);
    return out;
}
#pragma GCC diagnostic pop

// The driver's own options, as its description offers them, with the
// choices the user saved marked. The paper, the sides and the colour have
// fields of their own; the papers become the driver's (driverPapers()).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QList<Property> driverProperties(http_t* http, const QByteArray& name, const OptionList& saved, QList<Media>& media,
                                 QByteArray& defaultMedia)
{
    QList<Property> out;
    ppd_file_t* ppd = fetchPpd(http, name);
    if (!ppd)
        return out;
    // The driver's texts in the user's language, where it has them.
    ppdLocalize(ppd);
    media = driverPapers(ppd, media, saved, defaultMedia);
    ppdMarkDefaults(ppd);
    cups_option_t* options = nullptr;
    int n = 0;
    for (const auto& o : saved)
        n = cupsAddOption(o.first.constData(), o.second.constData(), n, &options);
    cupsMarkOptions(ppd, n, options);
    cupsFreeOptions(n, options);
    static const char* const kFields[] = {"PageSize", "PageRegion", "Duplex", "ColorModel"};
    auto take = [&](const ppd_option_t* o, const QString& group) {
        if (std::any_of(std::begin(kFields), std::end(kFields), [&](const char* f) { return qstrcmp(o->keyword, f) == 0; })
            || o->num_choices < 1)
            return;
        Property p;
        p.keyword = o->keyword;
        p.label = QString::fromUtf8(o->text[0] ? o->text : o->keyword);
        p.group = group;
        for (int i = 0; i < o->num_choices; ++i) {
            p.choices.append({o->choices[i].choice, QString::fromUtf8(o->choices[i].text[0] ? o->choices[i].text
                                                                                            : o->choices[i].choice)});
            if (o->choices[i].marked)
                p.current = o->choices[i].choice;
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

void describeOn(http_t* http, const QString& queue, Description& d)
{
    d.queue = queue;
    const Destination dest = Destination::parse(queue);
    const QByteArray name = dest.name.toUtf8();
    d.saved = readSavedOptions().optionsOf(queue);
    ipp_t* req = request(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    static const char* const kWanted[] = {"media-supported", "media-default", "media-col-database",
                                          "sides-supported", "sides-default", "print-color-mode-supported",
                                          "print-color-mode-default", "orientation-requested-default",
                                          "printer-type", "color-supported"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kWanted)), nullptr,
                  kWanted);
    ipp_t* resp = cupsDoRequest(http, req, "/");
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
    d.properties = driverProperties(http, name, d.saved, d.media, d.defaultMedia);
    // A paper the driver does not name keeps the one of its standard size.
    for (Media& m : d.media)
        if (m.label.isEmpty()) {
            pwg_media_t* pwg = pwgMediaForPWG(m.name.constData());
            m.label = QString::fromUtf8(pwg && pwg->ppd && *pwg->ppd ? pwg->ppd : m.name.constData());
        }
    // The default named as the service or the user named it: the paper
    // listed of its size.
    if (!d.defaultMedia.isEmpty() && !d.mediaNamed(d.defaultMedia))
        if (pwg_media_t* pwg = pwgMediaForPWG(d.defaultMedia.constData()))
            for (const Media& m : d.media)
                if (sameSize(m.size, points(pwg->width), points(pwg->length))) {
                    d.defaultMedia = m.name;
                    break;
                }
    d.answered = true;
}

void surveyOn(http_t* http, Survey& s)
{
    ipp_t* req = request(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const kWanted[] = {"printer-name", "printer-state", "printer-is-accepting-jobs",
                                          "printer-info", "printer-location"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kWanted)), nullptr,
                  kWanted);
    ipp_t* resp = cupsDoRequest(http, req, "/");
    // No printers at all is an answer too.
    if (!resp || (failed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)) {
        ippDelete(resp);
        s.error = lastError("The print service did not answer");
        return;
    }
    Queue q;
    bool inPrinter = false;
    auto flush = [&] {
        if (inPrinter && !q.name.isEmpty())
            s.queues.append(q);
        q = Queue();
        inPrinter = false;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(resp); a; a = ippNextAttribute(resp)) {
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !ippGetName(a)) {
            flush();
            continue;
        }
        inPrinter = true;
        const char* n = ippGetName(a);
        if (qstrcmp(n, "printer-name") == 0)
            q.name = text(a);
        else if (qstrcmp(n, "printer-info") == 0)
            q.info = text(a);
        else if (qstrcmp(n, "printer-location") == 0)
            q.location = text(a);
        else if (qstrcmp(n, "printer-is-accepting-jobs") == 0)
            q.accepting = ippGetBoolean(a, 0);
        else if (qstrcmp(n, "printer-state") == 0)
            q.state = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED      ? Queue::State::Paused
                      : ippGetInteger(a, 0) == IPP_PSTATE_PROCESSING ? Queue::State::Printing
                                                                      : Queue::State::Idle;
    }
    flush();
    ippDelete(resp);

    QString serverDefault;
    ipp_t* def = cupsDoRequest(http, request(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (def && !failed())
        serverDefault = text(ippFindAttribute(def, "printer-name", IPP_TAG_NAME));
    ippDelete(def);
    // The user's own default where the service has that queue; a name the
    // service does not know is not looked for elsewhere.
    const QString saved = readSavedOptions().defaultDestination;
    s.defaultQueue = s.has(saved) ? saved : s.has(serverDefault) ? serverDefault : QString();
    s.answered = true;
}

QString outcomeError(Outcome o) { return outcomeText(o); }

std::mutex g_hookLock;
std::function<void(Stage)> g_hook;

void reach(Stage stage)
{
    std::function<void(Stage)> hook;
    {
        std::lock_guard<std::mutex> l(g_hookLock);
        hook = g_hook;
    }
    if (hook)
        hook(stage);
}

// Lets a held job go: released, or held until the time the user's saved
// options name.
bool release(http_t* http, int id, const QByteArray& holdUntil)
{
    const bool now = holdUntil.isEmpty() || holdUntil == "no-hold";
    ipp_t* r = request(now ? IPP_OP_RELEASE_JOB : IPP_OP_SET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", id);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    if (!now)
        ippAddString(r, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, holdUntil.constData());
    ippDelete(cupsDoRequest(http, r, "/jobs/"));
    return !failed();
}

// Withdraws the job made for a print that failed, once the service shows
// it to be the print's own and not begun; where that is not known now,
// later.
void withdrawNow(http_t* http, const QByteArray& uuid, int id)
{
    if (!withdrawOwnJob(http, uuid, id))
        withdrawLater(uuid, id);
}

class CupsOptions {
public:
    ~CupsOptions() { cupsFreeOptions(count_, options_); }
    void add(const char* name, const QByteArray& value) { count_ = cupsAddOption(name, value.constData(), count_, &options_); }
    int count() const { return count_; }
    cups_option_t* get() const { return options_; }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

} // namespace

Survey survey(const QObject* owner)
{
    auto got = std::make_shared<Survey>();
    const Outcome o = runBounded([got](Call& c) { surveyOn(c.http(), *got); }, owner);
    if (o != Outcome::Done) {
        Survey out;
        out.error = outcomeError(o);
        out.abandoned = o == Outcome::Abandoned;
        return out;
    }
    return *got;
}

Description describe(const QString& queue, const QObject* owner)
{
    auto got = std::make_shared<Description>();
    const Outcome o = runBounded([got, queue](Call& c) { describeOn(c.http(), queue, *got); }, owner);
    if (o != Outcome::Done) {
        Description out;
        out.queue = queue;
        out.error = outcomeError(o);
        out.abandoned = o == Outcome::Abandoned;
        return out;
    }
    return *got;
}

void askSurvey(QObject* context, std::function<void(const Survey&)> done)
{
    auto got = std::make_shared<Survey>();
    runLater(context, [got](Call& c) { surveyOn(c.http(), *got); },
             [got, done](Outcome o) {
                 if (o != Outcome::Done) {
                     Survey out;
                     out.error = outcomeError(o);
                     done(out);
                 } else {
                     done(*got);
                 }
             });
}

void askDescription(QObject* context, const QString& queue, std::function<void(const Description&)> done)
{
    auto got = std::make_shared<Description>();
    runLater(context, [got, queue](Call& c) { describeOn(c.http(), queue, *got); },
             [got, queue, done](Outcome o) {
                 if (o != Outcome::Done) {
                     Description out;
                     out.queue = queue;
                     out.error = outcomeError(o);
                     done(out);
                 } else {
                     done(*got);
                 }
             });
}

JobAnswer submitPdf(const QString& queue, const QString& title, const QByteArray& pdf, const JobOptions& o,
                    const QObject* owner)
{
    JobAnswer answer;
    const QByteArray name = Destination::parse(queue).name.toUtf8();
    if (name.isEmpty() || pdf.isEmpty()) {
        answer.error = QStringLiteral("No printer");
        return answer;
    }
    auto got = std::make_shared<JobAnswer>();
    const QByteArray jobTitle = title.toUtf8();
    const QByteArray uuid = newJobUuid();
    const Outcome outcome = runBounded(
        [got, name, jobTitle, uuid, pdf, o](Call& call) {
            http_t* http = call.http();
            CupsOptions options;
            for (const auto& d : o.options)
                options.add(d.first.constData(), d.second);
            const QByteArray holdUntil = optionValue(o.options, "job-hold-until");
            // Copies set in the dialog take the saved ones' place; none saved: one.
            const QByteArray savedCopies = optionValue(o.options, "copies");
            if (o.copies > 0 || savedCopies.isEmpty())
                options.add("copies", QByteArray::number(std::max(1, o.copies)));
            // Copies as saved go with their collation as saved, if any.
            const bool savedCollation = !optionValue(o.options, "multiple-document-handling").isEmpty()
                                        || !optionValue(o.options, "collate").isEmpty();
            const int copies = o.copies > 0 ? o.copies : savedCopies.toInt();
            if (copies > 1 && (o.copies > 0 || !savedCollation))
                options.add("multiple-document-handling", o.collate ? "separate-documents-collated-copies"
                                                                    : "separate-documents-uncollated-copies");
            if (!o.sides.isEmpty())
                options.add("sides", o.sides.toUtf8());
            if (o.monochrome)
                options.add("print-color-mode", "monochrome");
            else if (o.colour)
                options.add("print-color-mode", "color");
            if (!o.media.isEmpty())
                options.add("media", o.media);
            // The pages are drawn as they are to print; the service turns none.
            options.add("orientation-requested", o.landscape ? "4" : "3");
            if (o.fromPage > 0 && o.toPage >= o.fromPage)
                options.add("page-ranges", QByteArray::number(o.fromPage) + '-' + QByteArray::number(o.toPage));
            // Held until the document is whole: a hand-over given up half-way
            // leaves nothing that prints when the service goes on.
            options.add("job-hold-until", "indefinite");
            // Its identity: the one thing by which it is ever withdrawn.
            options.add("job-uuid", uuid);

            reach(Stage::BeforeJob);
            const int id = cupsCreateJob(http, name.constData(), jobTitle.constData(), options.count(), options.get());
            if (id <= 0) {
                got->error = lastError("The print service did not take the job");
                // The request may still be read once the service goes on.
                if (call.givenUp())
                    withdrawLater(uuid);
                return;
            }
            reach(Stage::JobMade);
            bool sent = cupsStartDocument(http, name.constData(), id, jobTitle.constData(), CUPS_FORMAT_PDF, 1)
                        == HTTP_STATUS_CONTINUE;
            for (qsizetype at = 0; sent && at < pdf.size();) {
                const qsizetype n = std::min<qsizetype>(pdf.size() - at, 1 << 16);
                sent = cupsWriteRequestData(http, pdf.constData() + at, size_t(n)) == HTTP_STATUS_CONTINUE;
                at += n;
            }
            // The document is finished even after a failed write: the request
            // must end before the job can be cancelled on the same connection.
            const ipp_status_t finished = cupsFinishDocument(http, name.constData());
            reach(Stage::BeforeRelease);
            // The hand-over commits here: a print given up before this is
            // withdrawn while still held, and cannot have printed; once let
            // go, its window no longer gives it up, and what the release
            // answers holds.
            if (!sent || finished > IPP_STATUS_OK_CONFLICTING || !call.commit()) {
                got->error = lastError("The print service did not take the job");
                withdrawNow(http, uuid, id);
                return;
            }
            if (!release(http, id, holdUntil)) {
                got->error = lastError("The print service did not take the job");
                // Still held, or let go but not begun: not printed.
                withdrawNow(http, uuid, id);
                return;
            }
            reach(Stage::Released);
            got->id = id;
            call.finish();
        },
        owner);
    if (outcome != Outcome::Done) {
        answer.error = outcomeError(outcome);
        answer.abandoned = outcome == Outcome::Abandoned;
        return answer;
    }
    return *got;
}

void setStageHookForTesting(std::function<void(Stage)> hook)
{
    std::lock_guard<std::mutex> l(g_hookLock);
    g_hook = std::move(hook);
}

} // namespace tav::printservice
