#pragma once
// A printer's driver options, as its driver offers them: a tab for each of
// the driver's groups, in its order, with the driver's own words for the
// options and their choices. Each tab scrolls down where the screen is too
// small for it, never sideways, and every label stays whole. A tab's fields
// are made when it is first shown, a part at a time: a driver of thousands
// of options opens as fast as one of a few.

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
    void paintEvent(QPaintEvent* e) override;

private:
    // Makes the fields of a page's options, the first time it is shown.
    void fill(int page);
    int rowSpacing() const;
    void fitScreen(bool grow);

    struct Box {
        QByteArray keyword;
        QComboBox* box;
        int shown; // the choice it opened on
    };
    struct Page {
        QWidget* fields;
        QWidget* view; // the scroll area it lies in
        QList<int> options; // into properties_: those whose fields are still to be made
        bool started = false; // its first fields are made
    };
    QList<printservice::Property> properties_;
    QHash<QByteArray, QByteArray> chosen_;
    QList<Page> pages_;
    QList<Box> boxes_;
    QSize fieldSize_;
    int labelRoom_ = 0;
    int labelWidth_ = 0;
    int restOf_ = -1; // the page whose other fields are made once the window is painted
};

} // namespace tav
