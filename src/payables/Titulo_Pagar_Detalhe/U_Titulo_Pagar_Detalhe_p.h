#pragma once
// Private to the payable editor's folder and its tests: the full form. Every other unit includes
// U_Titulo_Pagar_Detalhe.h, its face.
//
// The code is split by area: U_Titulo_Pagar_Detalhe.cpp (creation, show, tabs, close, save),
// _Cabecalho.cpp (the header's searches and exits, the origin choice, the collection place) and
// _Valores.cpp (currency, value, fine, interest, discounts and the net value).

#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe.h"

#include "payables/Titulo_Pagar_Detalhe/ValorLiquidoTitulo.h"
#include "platform/core/Decimal.h"

#include "ui_U_Titulo_Pagar_Detalhe.h"
#include "ui_U_Titulo_Pagar_Detalhe_Cabecalho.h"
#include "ui_U_Titulo_Pagar_Detalhe_Documento.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {
class DataSet;
class DataSource;
class Field;
class Query;
} // namespace db

namespace payables {

class TF_GerarParcelasContasPagar;

// The title number as stored: the symbols $ @ ^ ` ~ ª ´ º become ".", accented vowels their plain
// letter; Ç, ç, Ñ and ñ are kept.
QString MapaNumeroTitulo(const QString& numero);

class TF_Titulo_Pagar_Detalhe : public EditorTituloPagar,
                                public Ui::TF_Titulo_Pagar_Detalhe,
                                public Ui::TF_Titulo_Pagar_Detalhe_Cabecalho,
                                public Ui::TF_Titulo_Pagar_Detalhe_Documento {
    Q_OBJECT
public:
    // Created by the list form, which owns it; MainTable is the list's Q_TituloPagar.
    explicit TF_Titulo_Pagar_Detalhe(TF_Titulo_Pagar& lista);
    ~TF_Titulo_Pagar_Detalhe() override;

    // The list's data source, which the header and "Documento" controls show.
    db::DataSource* DS_TituloPagar = nullptr;

    // --- state (Delphi-era names kept: the tabs and the enabling rules read them)
    bool altera_distribuicao = false;
    int plano_contas_unificado = 0;
    int gerou_parcela = 0;
    int oldOrigem = -1;

    // --- the face
    void AdicionaAba(const QString& pagina, std::unique_ptr<AbaTituloPagar> aba) override;
    void HabilitaGeracaoParcelas(bool habilita) override;
    ContextoEditorTitulo& Contexto() override { return m_contexto; }
    void Calcula_Valor_Liquido() override;
    void Gravar(db::DataSet& tabela) override;

    // The net value of the row as typed, on `hoje` (the workstation's date); 0 for a paid payable.
    core::Decimal ValorLiquidoCalculado(const QDate& hoje) const;
    core::Decimal ValorLiquidoCalculado() const { return ValorLiquidoCalculado(QDate::currentDate()); }
    // The index's value on the server's date (1 without one).
    static core::Decimal CotacaoIndiceHoje(const QVariant& indice);
    static QString BuscaCifraMoeda(const QVariant& indice);
    // The exchange-closing panel is shown for a foreign currency; hidden, its values are cleared.
    void AtualizaFechamentoCambio();

    // --- frame
    void B_GravaClick() override;
    void B_NovoClick() override;
    void Grava() override;
    void PageControl1Change();
    // "G&erar Parcelas": the instalment generator over the payable, then the editor on the last
    // instalment generated (or on the same payable, stored).
    void b_parcelaClick();

    // The instalment generator, made at its first use and kept.
    TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar = nullptr;

    // --- header (searches, exits, origin)
    void B_LocalClick();
    void b_EmpresaClick();
    void B_EspecieClick();
    void b_FornecedorClick();
    void b_BancoClick();
    void B_ContratoClick();
    void b_MatriculaClick();
    void DBEdit13Exit();
    void DBEdit20Exit();
    void DBEdit15Exit();
    void DBEdit1Exit();
    void DBEdit2Exit();
    void DBEdit10Exit();
    void DBEdit18Exit();
    void DBDateEdit2Exit();
    void DBDateEdit3Exit();
    void RG_OrigemEnter();
    void RG_OrigemChange();
    void RG_OrigemClick();
    void RG_OrigemExit();
    // The session may use that company ("Empresa não permitida!" otherwise).
    void ValidaEmpresaPermitida(QWidget* campo, const QVariant& empresa);
    // The collection place the user's company gives an invoice's payable, which then locks it.
    void DefineLocalCobranca();

    // --- values
    void b_indiceClick();
    void DBEdit4Exit();
    void DBEdit7Exit();
    void dbMultaPercExit();
    void dbMoraPercExit();
    void DBEdit12Exit();
    void DBEdit9Exit();
    void DBEdit8Exit();
    void DBEdit16Exit();
    void TessumDBCalcEdit4Exit();
    void DBComboBox1Exit();
    void dbEdtTaxaBoletoExit();
    // A discount date after the due date is cleared (with its message); the due date stands.
    void VerificaDataDesconto();
    // The day's quotation label, for a currency other than the national and the first foreign.
    void CotacaoDoDia(bool calcula);

protected:
    void FormShow() override;
    bool FormClose() override;

private:
    db::DataSet& titulo() const;
    db::Field& campo(const char* nome) const;
    bool editando() const;
    // Puts the row into edit unless it is being edited or inserted.
    void emEdicao();
    // The enabling rules of the controls (a headless function of the payable's state).
    void AtivaDesativaControle();
    // Puts a tab of class T into `pagina` and adds it to the tabs.
    template <class T> void poeAba(QWidget* pagina);
    // The invoice tab is shown for the origins that carry invoices (M, T, A).
    void RegraV(const QString& origem);
    // The company is locked while data are replicated, except for a new payable.
    void RegraR();
    // The origin items of the configuration (with "Acadêmico" when used).
    void preencheOrigens();
    // What an origin choice changes on the screen (the invoice tab, the company field, the
    // collection place).
    void aplicaOrigem(int indice);
    // The stored payable has invoices (its own or through its due-date links).
    bool temNotas();
    // The discount's date and the daily discount after the discount changed; `foco` is the
    // control that follows a discount.
    void aplicaDesconto(QWidget* foco);
    void ligaEventos();
    void mascaras();
    // A search's choice written into `campo` of the row, then the field's exit (when given).
    void escolhe(const QVariant& escolha, const char* campo, void (TF_Titulo_Pagar_Detalhe::*saida)());
    // The close's minimum due-date span; false aborts the close.
    bool prazoMinimoAtendido();
    // The save's unit of work: the payable, the invoices unlinked by the origin, the tabs' rows.
    void gravaTituloEAbas();
    bool alteradoNasAbas() const;
    // The payable `chave` read again into the row, in edit, with its tabs.
    void reabreTitulo(core::Chave chave);
    void cancelaAbas();

    TF_Titulo_Pagar& m_lista;
    ContextoEditorTitulo m_contexto;
    struct Aba {
        QWidget* pagina;
        std::unique_ptr<AbaTituloPagar> aba;
    };
    std::vector<Aba> m_abas;
    // The user chose an origin without invoices for a payable with invoices: they are unlinked
    // inside the save's unit of work, so leaving without saving keeps them.
    bool m_desvinculaNotas = false;
};

} // namespace payables
