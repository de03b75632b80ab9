/*
 * Bounds-checked access to the one print table shared by the program: every change of a label or
 * cell, and every clear, takes a fresh revision from a file-wide counter.
 */
#include "common/tabelaimp.h"

#include "common/runtime.h"

namespace tav {

namespace {
void checkRow(int row)
{
    if (row < 0 || row >= TabelaImp::kRows)
        raise(ErrSubscript);
}
void checkCol(int col)
{
    if (col < 0 || col >= TabelaImp::kCols)
        raise(ErrSubscript);
}
quint64 g_revisions = 0; // the window's thread only
} // namespace

// The counter is shared by all tables, so no revision value is ever handed out twice.
void TabelaImp::changed() { revision_ = ++g_revisions; }

const QString& TabelaImp::improtulo(int row) const
{
    checkRow(row);
    return rotulos_[size_t(row)];
}

void TabelaImp::setImprotulo(int row, const QString& text)
{
    checkRow(row);
    rotulos_[size_t(row)] = text;
    changed();
}

const QVariant& TabelaImp::impcelula(int col, int row) const
{
    checkCol(col);
    checkRow(row);
    return celulas_[size_t(col)][size_t(row)];
}

void TabelaImp::setImpcelula(int col, int row, const QVariant& value)
{
    checkCol(col);
    checkRow(row);
    celulas_[size_t(col)][size_t(row)] = value;
    changed();
}

void TabelaImp::clear()
{
    *this = TabelaImp();
    // The assignment above reset revision_ to 0; a fresh count stops it matching an earlier
    // measurement.
    changed();
}

TabelaImp& tabelaimp()
{
    static TabelaImp t;
    return t;
}

} // namespace tav
