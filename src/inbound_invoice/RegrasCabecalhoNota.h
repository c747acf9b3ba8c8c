#pragma once
// The save rules of an inbound invoice's header record, without a screen.
//
// RegrasCabecalhoNota runs every check of the header before a post, in a fixed order, on the
// record (a dataset in insert or edit) and on the editor's state given by the caller
// (EstadoCabecalho); what it reads from the database comes through a FonteCabecalho. It shows
// nothing and touches no control: a question goes to a Perguntador, a warning that lets the save
// go on is passed to it as well and kept in the result, and a refusal raises RecusaCabecalho with
// the refusal's own text, the way it is to be shown and the control to focus. The register's
// BeforePost is the screen adapter (it gathers the state from the editor, asks the user, shows
// and focuses). A caller without a screen runs the rules with EstadoSemTela and PerguntadorSemTela,
// so every question is answered No and every refusal raises. The XML import does not run them: it
// inserts the invoice with its own statement and keeps, of these rules, the checks every road
// keeps (VerificacaoCabecalho.h).

#include "framework/Perguntador.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class DataSet;
class Query;
class UpdateSql;
} // namespace db

namespace xelpa {

// An invoice on the walk back from a complement to the invoice it complements.
struct TRetornoNFOrigem {
    QVariant codigo_empresa;
    QVariant sequencial_nota_entrada;
    QVariant cod_cli_for;
    int devolucao = 0;
    QVariant Nota_Entrada;
    QString Serie;
    QVariant Nota_Complemento;
    QString Serie_Complemento;
};

// The invoice that `nf` complements, followed back to the first of its chain, read with `q` (its
// statement is set here); `nf` itself when it complements none. An invoice already visited ends
// the walk.
TRetornoNFOrigem BuscaNFOrigem(db::Query& q, const TRetornoNFOrigem& nf);
// The statement of that walk, one step.
extern const QString kSqlBuscaNFOrigem;

// The refusal of an invoice for a company the session's user may not use (or that does not exist):
// the header's save and the import's save say it before anything is written.
extern const QString kEmpresaNaoPermitida;

// The accounting account of a commitment (CODIGO_EMPENHO) for a company (CODIGO_EMPRESA): its
// cost-centre switch, how many cost objects it allows and the only one when there is one.
extern const QString kSqlContaContabil;

// The stamp controls of a stamp number for the invoice's supplier (or the supplier of its client's
// entity), the earliest validity first.
std::unique_ptr<db::Query> BuscaControleTimbrado(const QString& numero, const QVariant& fornecedor,
                                                 const QVariant& cliente);

// The state of the invoice's own NF-e (XELPA_NFE.NOTA_FISCAL.SITUACAO); "D" without one.
QString SituacaoNfeDaNota(const QVariant& nota);

// What the rules read of the editor (on the screen) or of the caller (without one).
struct EstadoCabecalho {
    QString situacaoChaveSefaz;       // the key's state at the tax authority as last checked
    int produtorRural = 0;            // 1: a rural producer's own NF-e (series 920 to 969)
    bool geradaPorImportacao = false; // an importer made the invoice: the party is not asked
    QString parte;                    // the party code as the editor shows it
    QString legendaParte;             // its caption ("Fornecedor", "Cliente")
    bool fechada = false;             // the invoice is closed (the close button reopens)
    bool chaveDigitada = true;        // the access key is typed (not the company's own emission)
    bool naTela = false;              // on screen a key that does not match the header refuses
    int planoContasUnificado = 0;     // the unified chart of accounts is in use
    int contratoDespesa = 0;          // the category links an expense contract
    bool validaOrdemCompraAnimais = false;
    bool possuiOrdemCompraAnimais = false; // the invoice has cattle orders
    QString fluxoEntrada;                  // the company's entry flow ("EN")
    int codigoPaisEmpresa = 0;             // the installation's country (5860: stamped paper)
    QVariant empresaDocumento;             // the company whose CNPJ an access key must carry; Null: none
    // The total is the sum of its parts (products, services, freight, accessory expenses, IPI and
    // ST less discounts), as the editor on screen computes it; an importer keeps the document's own
    // total.
    bool totalDasParcelas = false;
};

// The category's switches the rules read, with the user's right to it.
struct CategoriaCabecalho {
    bool encontrada = false;
    int devolucao = 0;
    int ativa = 0;
    int imprimeNota = 0;
    int notaComplemento = 0;
    QString atualizaEstoque;
    int solicitaRecepcao = 0;
    int exigeOrdemCompraAnimais = 0;
    int validarEmissaoOrdemCompra = 0;
    int nfeProdutorRural = 0;
    int contratoDespesa = 0; // the category's order group is the expense contract
    bool permitida = false;  // active and usable by the session's user
    int possuiRecepcaoFisica = 0;
};

// The values that make two invoices the same document but for the case of the species.
struct NotaParecida {
    QVariant empresa, fornecedor, cliente, numero, sequencial, propriedade;
    QString serie, especie, origem;
};

// A rural property: the document its notes are issued under and the state of its city.
struct PropriedadeRural {
    QString documento;
    QString uf; // empty when the property has no city
};

// The accounting account of a commitment.
struct ContaContabil {
    bool encontrada = false;
    int possuiCentroCusto = 0;
    int possuiObjetoCusto = 0;                        // how many cost objects the account allows
    QVariant codigoObjetoCusto, descricaoObjetoCusto; // the only one, when there is one
};

struct RecepcaoFisica {
    QString id;
    QDateTime data;
};

struct ControleTimbrado {
    QVariant id, dataValidade;
};

enum class TipoParte { Fornecedor, Cliente, Transportadora, Solicitante };

// The facts every run of the rules reads, known before its first rule: the similar invoices, the
// parties asked whether active, the category, the supplier (Null: not asked) and the invoice's own
// NF-e state.
struct FatosDoCabecalho {
    NotaParecida parecida;
    std::vector<std::pair<TipoParte, QVariant>> partes;
    QVariant categoria;
    QVariant fornecedor;
    QVariant nota;
};

// What the rules read from the database.
class FonteCabecalho {
public:
    virtual ~FonteCabecalho() = default;
    // Before a run of the rules: a source may read `fatos` ahead, together, and answer the calls
    // below that ask for them with the same values from what it read (each once). Null forgets
    // what was read ahead and not asked for: the run is over. By default nothing is read ahead.
    virtual void Antecipa(const FatosDoCabecalho* fatos) { (void)fatos; }
    virtual CategoriaCabecalho Categoria(const QVariant& categoria) = 0;
    virtual int NotasParecidas(const NotaParecida& nota) = 0;
    virtual bool ParteAtiva(TipoParte tipo, const QVariant& codigo) = 0;
    // The difal form of an active supplier (empty text when it has none); nothing when the
    // supplier is unknown or inactive.
    virtual std::optional<QString> FornecedorAtivo(const QVariant& fornecedor) = 0;
    virtual bool ModeloEletronico(const QVariant& codigoModelo) = 0;
    virtual PropriedadeRural Propriedade(const QVariant& propriedade) = 0;
    // The company's tax id in its normal form (xelpa.normaliza_documento: letters kept, marks out).
    virtual QString DocumentoEmpresa(const QVariant& empresa) = 0;
    // The company is registered and the session's user may use it.
    virtual bool EmpresaPermitida(const QVariant& empresa) = 0;
    // The tax-authority code of a state (0 when it has none); nothing when the state is unknown.
    virtual std::optional<int> OrgaoSefaz(const QString& uf) = 0;
    virtual bool OrdemEmitidaDepois(const QVariant& nota, const QVariant& emissao) = 0;
    virtual TRetornoNFOrigem NFOrigem(const TRetornoNFOrigem& nf) = 0;
    virtual bool ExisteRecepcao(const QVariant& numero, const QString& serie, const QVariant& fornecedor) = 0;
    virtual ContaContabil Conta(const QVariant& empenho, const QVariant& empresa) = 0;
    virtual bool ObjetoDaConta(const QVariant& objeto, const QVariant& empenho) = 0;
    virtual bool EmpenhoFinanceiro(const QVariant& empenho, const QVariant& empresa) = 0;
    virtual bool ExisteOrigemDevolucao(const QVariant& numero, const QString& serie,
                                       const QVariant& cliente) = 0;
    // The state of the invoice's own NF-e; "D" without one.
    virtual QString SituacaoNfe(const QVariant& nota) = 0;
    virtual std::optional<ControleTimbrado> Timbrado(const QString& numero, const QVariant& fornecedor,
                                                     const QVariant& cliente) = 0;
    virtual std::optional<RecepcaoFisica> Recepcao(const QVariant& numero, const QString& serie,
                                                   const QVariant& empresa, const QVariant& fornecedor) = 0;
    // Draws the next own NF-e number of the company's series for the kind ("NE", "DS", "NEP").
    virtual QVariant NumeroNfe(const QVariant& empresa, const QString& tipoNota) = 0;

    // Facts the editor keeps on the screen; without one they are read here.
    virtual bool PossuiOrdemCompraAnimais(const QVariant& nota) = 0;
    virtual QString FluxoEntrada(const QVariant& empresa) = 0;
    virtual int CodigoPaisEmpresa() = 0;
    virtual int PlanoContasUnificado() = 0;
};

// The shared connection, one statement per fact; the facts read ahead go in one round trip.
class FonteCabecalhoBanco : public FonteCabecalho {
public:
    FonteCabecalhoBanco();
    ~FonteCabecalhoBanco() override;
    void Antecipa(const FatosDoCabecalho* fatos) override;
    CategoriaCabecalho Categoria(const QVariant& categoria) override;
    int NotasParecidas(const NotaParecida& nota) override;
    bool ParteAtiva(TipoParte tipo, const QVariant& codigo) override;
    std::optional<QString> FornecedorAtivo(const QVariant& fornecedor) override;
    bool ModeloEletronico(const QVariant& codigoModelo) override;
    PropriedadeRural Propriedade(const QVariant& propriedade) override;
    QString DocumentoEmpresa(const QVariant& empresa) override;
    bool EmpresaPermitida(const QVariant& empresa) override;
    std::optional<int> OrgaoSefaz(const QString& uf) override;
    bool OrdemEmitidaDepois(const QVariant& nota, const QVariant& emissao) override;
    TRetornoNFOrigem NFOrigem(const TRetornoNFOrigem& nf) override;
    bool ExisteRecepcao(const QVariant& numero, const QString& serie, const QVariant& fornecedor) override;
    ContaContabil Conta(const QVariant& empenho, const QVariant& empresa) override;
    bool ObjetoDaConta(const QVariant& objeto, const QVariant& empenho) override;
    bool EmpenhoFinanceiro(const QVariant& empenho, const QVariant& empresa) override;
    bool ExisteOrigemDevolucao(const QVariant& numero, const QString& serie,
                               const QVariant& cliente) override;
    QString SituacaoNfe(const QVariant& nota) override;
    std::optional<ControleTimbrado> Timbrado(const QString& numero, const QVariant& fornecedor,
                                             const QVariant& cliente) override;
    std::optional<RecepcaoFisica> Recepcao(const QVariant& numero, const QString& serie,
                                           const QVariant& empresa, const QVariant& fornecedor) override;
    QVariant NumeroNfe(const QVariant& empresa, const QString& tipoNota) override;
    bool PossuiOrdemCompraAnimais(const QVariant& nota) override;
    QString FluxoEntrada(const QVariant& empresa) override;
    int CodigoPaisEmpresa() override;
    int PlanoContasUnificado() override;

private:
    // The statement of a fact, kept prepared, opened on `valores`: the one read ahead for the same
    // text and values (taken), else opened now.
    std::unique_ptr<db::Query> le(const QString& sql, const QVariantMap& valores);

    std::unique_ptr<db::Query> m_origem;
    struct Antecipada {
        QString sql;
        QVariantMap valores;
        std::unique_ptr<db::Query> consulta;
    };
    std::vector<Antecipada> m_antecipadas;
};

// The state of a record handled without a screen: the category's switches, the installation's
// and the company's parameters read from the database; the party as the record holds it; no key
// check at the tax authority; the invoice's own company for the key's issuer; the invoice open.
// An importer sets `geradaPorImportacao` itself.
EstadoCabecalho EstadoSemTela(const db::DataSet& nota, FonteCabecalho& fonte);

// A control whose state a rule sets: a button enabled or not, an edit editable or read-only.
struct PedidoControle {
    QString controle;
    bool habilitado = true;
    friend bool operator==(const PedidoControle&, const PedidoControle&) = default;
};

struct AvisoCabecalho {
    QString texto;
    ui::MsgDlgType tipo = ui::mtWarning;
};

// What a run of the rules leaves besides the record's changes.
struct ResultadoCabecalho {
    std::vector<AvisoCabecalho> avisos;
    std::vector<PedidoControle> controles;
    bool encontrouDivergencia = false;   // a key check found the key wrong
    std::optional<bool> boletimAlterado; // on an edit: the occurrence report changed
};

// How a refusal is shown.
enum class FormaRecusa {
    Mensagem,    // the message dialog of the refusal's type
    Advertencia, // the plain message box captioned ".:: Advertência ::."
    Respondida,  // a question answered No: the user saw the text already
};

// A refusal of the header: its own text (Message()), how it is shown, the control to focus and
// the editor's page to show, and what the rules had found before it.
class RecusaCabecalho : public core::Exception {
public:
    RecusaCabecalho(const QString& texto, FormaRecusa forma, ui::MsgDlgType tipo, QString foco,
                    QString pagina, ResultadoCabecalho parcial);
    FormaRecusa forma;
    ui::MsgDlgType tipo;
    QString foco;   // objectName of the editor's control; empty for none
    QString pagina; // objectName of the editor's main page to show; empty for none
    ResultadoCabecalho parcial;
};

// The questions on the header's dates, asked before the save's unit of work opens (no question
// while a transaction holds locks): a date outside the years any invoice has (before 1900 or after
// 2099: "0001", "9999") and an issue date after the entry date. No raises RecusaCabecalho
// (FormaRecusa::Respondida).
void ConfirmaDatasCabecalho(const db::DataSet& nota, Perguntador& perguntador);

class RegrasCabecalhoNota {
public:
    RegrasCabecalhoNota(FonteCabecalho& fonte, Perguntador& perguntador);

    // Every rule before a post of `nota` (in insert or edit, with the register's columns: see
    // PreparaCabecalhoNota), in order. The record takes what the
    // rules write (the supplier's difal form, a cleared key, a return's origin, a cancelled state,
    // the stamp control, the reception date, the cost object, the own NF-e number last of all).
    // A refusal raises RecusaCabecalho.
    ResultadoCabecalho AntesDeGravar(db::DataSet& nota, const EstadoCabecalho& estado);

private:
    FonteCabecalho& m_fonte;
    Perguntador& m_perguntador;
};

// The header record without a form: the register's statement and update object on `q` and
// `upd`, with cached updates (defined with the register's statements). AbreCabecalhoNota opens it
// on one invoice, whatever its state and date.
void PreparaCabecalhoNota(db::Query& q, db::UpdateSql& upd);
// The invoices the register lists, as the WHERE clause of a statement over XELPA_MAT.NOTA_ENTRADA N
// with :CODIGO_EMPRESA (0 for every company): permitted companies and categories, the register's
// origins, no customer return. Other lists of the register's invoices take the same.
QString SqlRegraNotasDoRegistro();
// The header's fields as the user types them, set on the open record (once per field): the
// captions that typing errors name, and the number (NOTA_ENTRADA), an integer that is neither
// negative nor has decimals.
void DefineCamposCabecalhoNota(db::DataSet& q);
void AbreCabecalhoNota(db::Query& q, const QVariant& sequencial);
// The same record of one invoice by its key alone, for rules without the register (an import's
// close): the register's statement narrowed to the key, kept prepared on the session.
void PreparaCabecalhoNotaPorChave(db::Query& q, db::UpdateSql& upd);
void AbreCabecalhoNotaPorChave(db::Query& q, const QVariant& sequencial);

} // namespace xelpa
