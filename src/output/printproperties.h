#pragma once
// A printer's driver options, as its driver offers them: a tab for each of
// the driver's groups, in its order, with the driver's own words for the
// options and their choices. Each tab scrolls down where the screen is too
// small for it, never sideways, and every label stays whole.

#include "platform/printrequests.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;

namespace tav {

class PrintProperties : public QDialog {
public:
    // `chosen`: the choices made in this print so far, by keyword; an option
    // not there opens on its `current`.
    PrintProperties(QWidget* parent, const QString& queue, const QList<printservice::Property>& properties,
                    const QHash<QByteArray, QByteArray>& chosen);

    // The options whose choice the user changed, and the choice.
    QList<QPair<QByteArray, QByteArray>> changes() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Box {
        QByteArray keyword;
        QComboBox* box;
        int shown; // the choice it opened on
    };
    QList<Box> boxes_;
};

} // namespace tav
