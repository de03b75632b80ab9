// Options as name and value, a queue's "name/instance", and what the user
// saved (lpoptions), read by the print library itself over the call's
// connection: printrequests.h's OptionList and Destination, printoptions.h's
// savedOn.

#include "printing/printconnection.h"
#include "printing/printipp.h"
#include "printing/printoptions.h"

#include <cups/cups.h>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace tav::printservice {

using namespace ipp;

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

namespace {

// The printer's attributes the print library asks for with its
// destinations, and adds to each as options of their own names.
const char* const kDescribed[] = {
    "auth-info-required", "device-uri", "marker-change-time", "marker-colors", "marker-high-levels", "marker-levels",
    "marker-low-levels", "marker-message", "marker-names", "marker-types", "printer-commands", "printer-info",
    "printer-is-shared", "printer-is-temporary", "printer-make-and-model", "printer-mandatory-job-attributes",
    "printer-state", "printer-state-change-time", "printer-type", "printer-is-accepting-jobs", "printer-location",
    "printer-state-reasons", "printer-uri-supported"};

bool described(const char* name)
{
    return std::any_of(std::begin(kDescribed), std::end(kDescribed), [&](const char* d) { return qstrcmp(d, name) == 0; });
}

// An attribute's values as the library writes them into a destination's
// option: comma-separated, a string's blanks, quotes and backslashes escaped
// where there are several.
QByteArray libraryString(ipp_attribute_t* a)
{
    const ipp_tag_t tag = ippGetValueTag(a);
    const int n = ippGetCount(a);
    const bool number = tag == IPP_TAG_INTEGER || tag == IPP_TAG_ENUM || tag == IPP_TAG_BOOLEAN || tag == IPP_TAG_RANGE;
    if (n == 1 && !number)
        return ippGetString(a, 0, nullptr);
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        if (tag == IPP_TAG_INTEGER || tag == IPP_TAG_ENUM) {
            out += QByteArray::number(ippGetInteger(a, i));
        } else if (tag == IPP_TAG_BOOLEAN) {
            out += ippGetBoolean(a, i) ? "true" : "false";
        } else if (tag == IPP_TAG_RANGE) {
            int upper = 0;
            const int lower = ippGetRange(a, i, &upper);
            out += lower == upper ? QByteArray::number(lower) : QByteArray::number(lower) + '-' + QByteArray::number(upper);
        } else {
            for (const char* c = ippGetString(a, i, nullptr); c && *c; ++c) {
                if (std::strchr(" \t\n\\'\"", *c))
                    out += '\\';
                out += *c;
            }
        }
    }
    return out;
}

// The defaults the service gives the queue, under the names and in the
// form the library adds them to its destination ("sides-default" is
// "sides"); its other attributes are known by name (kDescribed).
OptionList serviceDefaults(ipp::Connection& connection, const QByteArray& name, bool* known)
{
    OptionList out;
    ipp_t* req = request(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    static const char* const kWanted[] = {"job-sheets-default", "printer-defaults"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kWanted)), nullptr,
                  kWanted);
    ipp_t* resp = connection.ask(req, "/");
    *known = resp && !failed();
    for (ipp_attribute_t* a = resp ? ippFirstAttribute(resp) : nullptr; a; a = ippNextAttribute(resp)) {
        const char* n = ippGetName(a);
        const ipp_tag_t tag = ippGetValueTag(a);
        const char* suffix = n ? std::strstr(n, "-default") : nullptr;
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !suffix || qstrncmp(n, "notify-", 7) == 0
            || qstrncmp(n, "print-quality-", 14) == 0
            || !(tag == IPP_TAG_BOOLEAN || tag == IPP_TAG_ENUM || tag == IPP_TAG_INTEGER || tag == IPP_TAG_KEYWORD
                 || tag == IPP_TAG_NAME || tag == IPP_TAG_RANGE))
            continue;
        const QByteArray option(n, int(suffix - n));
        if (option != "media" || optionValue(out, "media").isNull())
            setOption(out, option, libraryString(a));
    }
    ippDelete(resp);
    return out;
}

} // namespace

Saved savedOn(ipp::Connection& connection, const QString& queue)
{
    // What the library asks itself around its reading of lpoptions goes
    // on the call's connection, lent for that one request (lend()): one it
    // would open of its own the call's cut would never reach. Each of its
    // calls here sends one request, no more.
    Saved out;
    if (queue.isEmpty()) {
        // The user's default as the library takes it (LPDEST, PRINTER, then
        // the lpoptions files' Default), asked of the service for that queue
        // alone; without one of the user's, the service's own.
        connection.lend([&](http_t* http) {
            out.defaultDestination.clear();
            if (cups_dest_t* d = cupsGetNamedDest(http, nullptr, nullptr)) {
                out.defaultDestination = QString::fromUtf8(d->name)
                                         + (d->instance ? QLatin1Char('/') + QString::fromUtf8(d->instance) : QString());
                cupsFreeDests(1, d);
            }
        });
        return out;
    }
    const Destination asked = Destination::parse(queue);
    const QByteArray name = asked.name.toUtf8(), instance = asked.instance.toUtf8();
    // The service's defaults for the queue; a queue it does not know (or a
    // call cut) has nothing saved: the library would look for the name on
    // the network instead, over a connection of its own.
    bool known = false;
    const OptionList defaults = serviceDefaults(connection, name, &known);
    if (!known)
        return out;
    // The one destination as `lp` reads it: the service's attributes and
    // defaults, then the lpoptions files' line for it. An instance takes
    // what its queue's line set before its own, as the lpoptions tool shows
    // it, which only the whole list carries.
    cups_dest_t* all = nullptr;
    int n = 0;
    cups_dest_t* d = nullptr;
    connection.lend([&](http_t* http) {
        cupsFreeDests(n, all);
        all = d = nullptr;
        n = 0;
        if (instance.isEmpty()) {
            d = cupsGetNamedDest(http, name.constData(), nullptr);
            n = d ? 1 : 0;
            all = d;
        } else {
            n = cupsGetDests2(http, &all);
            d = cupsGetDest(name.constData(), instance.constData(), n, all);
        }
    });
    if (!d) {
        cupsFreeDests(n, all);
        return out;
    }
    // What the user saved is what differs from what the service gives.
    for (int i = 0; i < d->num_options; ++i) {
        const cups_option_t& o = d->options[i];
        if (described(o.name))
            continue;
        const QByteArray given = optionValue(defaults, o.name);
        if (!given.isNull() && given == o.value)
            continue;
        out.options.append({QByteArray(o.name), QByteArray(o.value)});
    }
    cupsFreeDests(n, all);
    return out;
}

} // namespace tav::printservice
