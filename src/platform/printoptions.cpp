/*
 * Keeps the user's saved print choices as ordered name–value lists. Lpoptions text is parsed into
 * one option list per destination, the system file first and the home one after, so a later
 * setting takes an earlier one's place. A queue name splits into printer and instance, and a
 * queue's options are its printer's with its instance's laid over them. The default destination is
 * the last default line read, unless LPDEST or PRINTER names one.
 */
#include "platform/printrequests.h"

#include <QDir>
#include <QFile>

#include <cups/cups.h>

namespace tav::printservice {

// Options and saved choices ------------------------------------------------

void setOption(OptionList& options, const QByteArray& name, const QByteArray& value)
{
    // Replaces the value of the first entry of that name, keeping its place; only a new name is
    // appended, so this never adds a duplicate.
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
    // Splits at the first slash: "office/duplex" gives name "office" and instance "duplex"; with
    // no slash the instance is empty.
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
    // The printer's options go first and the instance's over them, so the instance's value wins
    // for a name both set.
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
        // The keyword is matched in any case; blank lines and other keywords are skipped.
        const QByteArray word = (space < 0 ? line : line.left(space)).toLower();
        if (word != "default" && word != "dest")
            continue;
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
        const qsizetype end = rest.indexOf(' ');
        const QString name = QString::fromUtf8(end < 0 ? rest : rest.left(end));
        if (name.isEmpty())
            continue;
        OptionList options;
        // A line with a name and nothing after it still records the destination, with no options.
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
        // Every held entry of that name takes the line's options, so repeated lines for a
        // destination add to or overwrite what came before.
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
        // A file that cannot be opened is passed over; at most 1,048,576 bytes of each are read.
        if (f.open(QIODevice::ReadOnly))
            parseLpoptions(f.read(1 << 20), saved);
    }
    // The environment names the default before the files; "lp" is the
    // historical placeholder, not a choice.
    for (const char* var : {"LPDEST", "PRINTER"}) {
        // LPDEST is tried before PRINTER; the first that is set, and is not PRINTER holding "lp",
        // replaces the files' default and ends the loop.
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty() && !(qstrcmp(var, "PRINTER") == 0 && v == QLatin1String("lp"))) {
            saved.defaultDestination = v;
            break;
        }
    }
    return saved;
}
} // namespace tav::printservice
