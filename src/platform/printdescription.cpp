#include "platform/printipp.h"
#include "platform/printworker.h"

#include <QUrl>

#include <cups/ppd.h>
#include <algorithm>
#include <cctype>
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
// always give it); what the service lists beyond the driver's sizes
// follows. Every paper the driver lists is one, two of a size too: the
// service may list them under one name, and their keywords tell them
// apart. The paper the user saved, else the driver's default, is the
// default.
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
        for (qsizetype k = 0; k < service.size() && m.name.isEmpty(); ++k)
            if (!taken[k] && sameSize(service[k].size, m.size)
                && ((pwg && service[k].name == pwg->pwg) || service[k].name.contains(made))) {
                taken[k] = true;
                m.name = service[k].name;
            }
        // Else a paper of its size the service lists: one not named yet, else
        // the one the service lists it under with another of the driver's.
        for (qsizetype k = 0; k < service.size() && m.name.isEmpty(); ++k)
            if (!taken[k] && sameSize(service[k].size, m.size)) {
                taken[k] = true;
                m.name = service[k].name;
            }
        for (qsizetype k = 0; k < service.size() && m.name.isEmpty(); ++k)
            if (sameSize(service[k].size, m.size))
                m.name = service[k].name;
        if (m.name.isEmpty()) {
            if (!pwg)
                pwg = pwgMediaForSize(int(std::lround(z->width * 2540 / 72)), int(std::lround(z->length * 2540 / 72)));
            if (!pwg)
                continue;
            m.name = pwg->pwg;
        }
        out.append(m);
    }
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
                                 QByteArray& defaultMedia, QByteArray& defaultKeyword)
{
    QList<Property> out;
    ppd_file_t* ppd = fetchPpd(http, name);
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
    d.properties = driverProperties(http, name, d.saved, d.media, d.defaultMedia, d.defaultKeyword);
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
    const Outcome o = runBounded([got, queue](Call& c) { describeOn(c.http(), queue, *got); }, owner);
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
    runLater(context, [got, queue](Call& c) { describeOn(c.http(), queue, *got); },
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
