#pragma once
// Private to the register's side: its own sources (the files of this folder) and its own tests.
// Every other unit includes U_Nota_Entrada_Novo.h, its face.
//
// The code is split by area: U_Nota_Entrada_Novo.cpp (construction, the search bar, the invoices
// tab), _Registro.cpp (the header record and its rules), and one page per other tab, each a widget
// of its own over its .ui file: _ImportacaoXml.cpp (the inbox of received documents, over the
// importer's port) and _MultiCte.cpp (the Multi CT-e batch, over ImportacaoMultiCTe).

#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"

#include "edocs/manager/GerenciadorDocumentos.h"

#include "ui_U_Nota_Entrada_Novo_ImportacaoXml.h"
#include "ui_U_Nota_Entrada_Novo_MultiCte.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class QColor;
class QDateEdit;

namespace db {
class DataSource;
class Query;
} // namespace db

namespace xelpa {

// --- the search bar, shared by the tabs

// "<Todas>" is refused for New and the other tabs' searches: a message, the user's company chosen
// again, and a silent abort.
void ExigeEmpresa(TF_Nota_Entrada_Novo& registro);

// The search bar's condition on the active tab: the column of the chosen field (given by the tab)
// compared with the typed text, a bound value (:FILTRO_1); empty without text. Refuses a text that
// is no number for a numeric field; a key or tax id is compared without its marks.
struct CondicaoDaPesquisa {
    QString condicao;
    QVariant valor;
    bool porChave = false; // a key typed: any state and period
    bool umaChave = false; // the key compared by "=": a row or a few
};
using ColunaDaPesquisa = QString (*)(const QString& campo);
CondicaoDaPesquisa CondicaoDaBarra(TF_Nota_Entrada_Novo& registro, ColunaDaPesquisa coluna);

// The statement of the inbox or the Multi CT-e list made ready for its search: the kept text, the
// search bar's condition on the tab's columns, the selected company, the emission period.
void PreparaPesquisaDaAba(TF_Nota_Entrada_Novo& registro, db::Query& q, const QString& sql,
                          ColunaDaPesquisa coluna, const QDateEdit& inicial, const QDateEdit& final);

// A manifest state ("MDE" of the inbox and the invoices' list) that has a history to show.
bool TemManifesto(const QVariant& mde);

// --- the inbox of received documents ("Importação XML"): the NF-e and CT-e the tax authority
// reports for the company that are no invoice yet. Its check marks live only in Q_ImportaXML
// (cached, never applied).
class TF_Nota_Entrada_Novo_ImportacaoXml : public QWidget, public Ui::TF_Nota_Entrada_Novo_ImportacaoXml {
    Q_OBJECT
public:
    // The page of the register's tab `aba`, which it fills.
    TF_Nota_Entrada_Novo_ImportacaoXml(TF_Nota_Entrada_Novo& registro, QWidget* aba);

    // Every control of U_Nota_Entrada_Novo_ImportacaoXml.ui is a public member of the generated
    // class this page inherits, named as in Designer (`view_ImportacaoXml`, `redtResultado`).

    db::Query* Q_ImportaXML = nullptr;
    db::DataSource* DS_ImportaXML = nullptr;
    // The company's document-manager settings (without the password: only whether one is set).
    db::Query* Q_ParametrosEDoc = nullptr;
    QString SQLOriginalImportaXML;
    // Filled by ConfiguraConexaoEDoc.
    QString ServerURL;
    QString e_delimitador;

    // The inbox's search; the result box is cleared first when `limpaResultado`.
    void Localiza(bool limpaResultado);
    // The row with the key; false when it is not listed.
    bool PosicionaChave(const QString& chave);
    // The ignore buttons follow the "show ignored" box.
    void MostraBotoesIgnorar();

    void view_ImportacaoXmlCheckPropertiesEditValueChanged();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void btnIgnorarImportacaoClick();
    void btnDesfazerIgnorarImportacaoClick();
    void cbExibiDocumentosImportacaoXmllgnoradaClick();
    void btnForcarDownloadXMLClick();
    void btnExportaExcelClick();
    // "&Gerar Nota Entrada": the one checked authorised document becomes an invoice through the
    // newest importer, after its checks.
    void b_importa_notaClick();
    // "Manifestação": the chosen event for 1 to 50 checked keys.
    void b_mdeClick();
    // Checked rows, and those of them whose state is 'AUTORIZADA'.
    int ContaRecebidosMarcados() const;
    int ContaRecebidosAutorizados() const;
    // Appends a line to the result box in that colour (and bold) and shows it at once.
    void ExibeResultado(const QString& texto, const QColor& cor, bool negrito = false);
    // One document to the importer; ends silently (its red line written) on a refusal.
    void ImportaDocumentoRecebido(const QVariant& empresa, const QString& chave, const QString& especie,
                                  const QString& numero);
    // The layout version of a stored document ("4.00"; empty when none is found).
    QString VersaoXML(const QByteArray& xml, const QString& especie) const;
    // "Operação não permitida, a Nota está Cancelada." for a cancelled state, else empty.
    static QString MensagemNotaCancelada(const QString& situacao);
    // Reads and checks the selected company's document-manager settings: each missing one is a red
    // line and then an exception; loaded, a black line names the address.
    void ConfiguraConexaoEDoc();
    // Sends the dialog's event for each of its keys and reports each reply.
    void EnviaManifesto(const QString& especie, const QString& arquivoInvalido,
                        const QString& cienciaConfirmada);
    // The document manager's client of the selected company, its password read for the request.
    edocs::GerenciadorDocumentos IdHTTP1() const;

    // The inbox's column that a search field compares.
    static QString ColunaPesquisa(const QString& campo);

private:
    void Q_ImportaXMLAfterScroll();
    void ignoraImportacao(int ignorar, const QString& pergunta);
    // Checks the one checked authorised row and imports it; true when it failed with a message.
    bool geraNotaDoMarcado();

    TF_Nota_Entrada_Novo& m_registro;
    edocs::ParametrosManager m_manager; // ConfiguraConexaoEDoc's, without its password
};

// --- the Multi CT-e batch ("Multi CTe"): the carrier platform's freight documents of the emission
// period not finished yet, each turned into an invoice with no window (ImportacaoMultiCTe).
// Q_MultiCTE is cached and never applied.
class TF_Nota_Entrada_Novo_MultiCte : public QWidget, public Ui::TF_Nota_Entrada_Novo_MultiCte {
    Q_OBJECT
public:
    // The page of the register's tab `aba`, which it fills.
    TF_Nota_Entrada_Novo_MultiCte(TF_Nota_Entrada_Novo& registro, QWidget* aba);

    // Every control of U_Nota_Entrada_Novo_MultiCte.ui is a public member of the generated class
    // this page inherits, named as in Designer (`view_MultiCTE`, `memoErroMultiCTE`).

    db::Query* Q_MultiCTE = nullptr;
    db::DataSource* DS_MultiCTE = nullptr;
    QString SQLOriginalMultiCTE;

    // The list's search.
    void Localiza();
    // "Importar Multi CTe": the current row imported; its outcome is in its log, shown once the tab
    // is searched again.
    void btnImportarMultiCTEClick();
    // "Posicionar na Inconsistência" (and the double click): the row's invoice (opened in the editor
    // while it is open or divergent), else its document in the inbox, found by its key.
    void btnPosicinarInconcistenciaClick();
    void view_MultiCTEDblClick();
    // The log of the current row's kind under that integration protocol (the editor's item save
    // writes its refusals so).
    void GravaLogErroMultiCTE(const QString& FProtocoloIntegracao, const QString& FMessage);

    // The Multi CT-e list's column that a search field compares.
    static QString ColunaPesquisa(const QString& campo);

private:
    TF_Nota_Entrada_Novo& m_registro;
};

} // namespace xelpa
