#pragma once
// Control helpers of the screens: switching whole areas between editable and read-only (an
// editable field is white and in the tab order, a read-only one takes the menu colour and leaves
// the tab order), laying a tool bar out by the buttons' Tag, bringing a control into view and
// focusing it, exporting a data grid to a spreadsheet file and naming the workstation.
//
// The switches decide by the kind of each control as the screens were first designed; the table
// in U_XELPA_Controles.cpp says which of our classes stands for which of those kinds.

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace ui {
class DBGrid;
}

namespace xelpa {

// --- Tag: a number the screens attach to a control (the tool bar order, for one)

// The control's Tag; 0 when it has none.
int Tag(const QObject* control);
void SetTag(QObject* control, int tag);

// --- enabling and editing

// Walks the container's child controls (depth first, a container's children before the
// container itself): single-line edits and data-aware edits become read-only when `enable` is
// false, other edit controls, buttons, check boxes, date edits, the data-aware radio group, the
// data grid and the lookup combo are enabled or disabled.
void HabilitaControles(QWidget* container, bool enable);

// The editing switch of every field of an area: `mode` 1 editable, 0 read-only. A child with
// more than one child control is entered instead of switched; one with exactly one child counts
// as a field. Edits, date edits and combos follow HabilitaEdicaoControle(child, mode != 0);
// buttons and check boxes are enabled only for mode 1; the data-aware radio group is read-only
// for mode 0.
void HabilitaEdicaoControles(QWidget* container, int mode);

// The editing switch of one field; acts only on the field classes themselves (a subclass is
// left alone): QLineEdit without input mask, DBEdit, QPlainTextEdit, DBMemo, QDateEdit,
// DBDateEdit, DBLookupComboBox, DBComboBox. Switching off leaves `enabled` as it is, and memos
// keep their place in the tab order.
void HabilitaEdicaoControle(QWidget* control, bool editable);
// The same as HabilitaEdicaoControle.
void HabilitaEdicaoCampo(QWidget* control, bool editable);
// The field's background: white for an editable field, the menu colour for a read-only one.
void CorCampo(QWidget* control, bool editable);

// Lays the tool bar's visible controls out from the left in the order of their Tag 0, 1, ...,
// n-1 (n the number of controls; the first control of each tag counts, hidden ones take no
// room, the others stay where they are). A QToolBar has its actions reordered, a bar with a box
// layout its layout order; on a bar without a layout the controls are moved.
void OrganizaBarraFerramentas(QWidget* toolbar);

// Activates every tab page that holds the control, outermost first, and focuses the control
// (and on the way each enclosing widget that takes the focus).
void FocaControle(QWidget* control);

// --- export of a grid to a spreadsheet

// The file question of the export (and of the other file choices), with its settings in the
// system's notation: filter "description|pattern|..." and the extension appended when the name
// has none.
struct DialogoExportacao {
    QString titulo;
    QString filtro;
    QString extensaoPadrao;
    // An existing file to read instead of a file to write.
    bool abrir = false;
};
// Answers the save question with the chosen file name, or empty text when cancelled.
using EscolhaArquivo = std::function<QString(const DialogoExportacao&)>;

// Replaces the save dialog (tests); an empty function restores the standard one. Returns the
// previous chooser.
EscolhaArquivo InstalaEscolhaArquivoExportacao(EscolhaArquivo chooser);

// Asks for a file to save to; empty text when the question is cancelled.
QString PerguntaArquivo(const DialogoExportacao& dialogo);
// The same; a file that exists must then be confirmed ("No" gives empty text).
QString EscolheArquivo(const DialogoExportacao& dialogo);

// Asks for the file to export to. When that file exists the user confirms replacing it ("No"
// gives empty text). Empty text when the question is cancelled.
void EscolheArquivoExportacao(QString& fileName);

// Asks for a file and writes every row of the grid, its visible columns, to it, then tells the
// user: an Excel 97-2003 workbook for a name ending in .xls, an XLSX workbook for .xlsx (either
// case). A cancelled question ends silently; any other extension raises "Extensão de arquivo não
// suportada!" and nothing is written.
void ExportaGridExcel(ui::DBGrid& grid);

// --- workstation

// The remote-desktop client's name (environment variable ClientName) upper-cased, when it is a
// usable name; else the machine's own host name (its first label, at most 15 characters)
// upper-cased.
void NomeEstacao(QString& name);
QString NomeEstacao();

} // namespace xelpa
