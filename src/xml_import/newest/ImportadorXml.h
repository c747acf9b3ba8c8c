#pragma once
// The newest importer's working state, without a screen: the bound document, the working rows its
// caller hands it (LinhasImportacaoXml), the state fields, the binding (ExecutaWS) and the header load
// (CarregaDadosNotaFiscal). The form shows and edits this state; the Multi CT-e batch drives it
// alone, and then no window ever opens: each question is answered No and each refusal raises with
// its own text.
//
// What the header load reads of the database comes through FonteImportacao, so that the rules can
// be driven by tests and the batch alike; FonteSql is the database's.

#include "framework/Perguntador.h"
#include "platform/core/Decimal.h"
#include "platform/core/Event.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/LinhasImportacaoXml.h"
#include "xml_import/newest/ParteXml.h"
#include "xml_import/reading/CabecalhoXml.h"
#include "xml_import/reading/DocumentoXml.h"
#include "xml_import/reading/ItensXml.h"
#include "xml_import/shared/CamposImportador.h"
#include "xml_import/shared/FonteMapeamento.h"
#include "xml_import/shared/PortaImportacao.h"
#include "xml_import/shared/RegrasGravacao.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace db {
class Query;
}

namespace xml_import {

class DistribuicaoCustoXml;
class GradeItensXml;
class LateraisImportacaoXml;
class OrdensCompraXml;
class PortaGradeXml;

// A carrier's freight rules for a supplier and category: automatic instalments or not, and its rules.
struct RegrasFrete {
    bool geraTituloFreteAuto = false;
    QString criterio = QStringLiteral("T");
    int ultimaParcela = 0;
    std::vector<RegraParcelaFrete> regras;
    QString razaoSocial; // the carrier's; empty when the supplier is no carrier
};

// An invoice of the company holding a referenced key.
struct NotaReferenciada {
    QString dataEmissao;
    QString serie;
    qint64 nota = 0;
    QString modelo;
    QString valor;
    QString especie;
    core::Chave sequencialNota;
    QString tipoDoc; // "Entrada" or "Saida"
    QString situacao;
};

class FonteImportacao {
public:
    virtual ~FonteImportacao() = default;
    // The party by supplier code when it is a record, else by the entity's tax id; the first row.
    virtual std::optional<ParteXml> Parte(core::Chave codigoFornecedor, const QString& cnpj) = 0;
    // The company's state; empty when the company has none.
    virtual QString UfEmpresa(core::Chave codigoEmpresa) = 0;
    // The open advance titles of the supplier (the columns of the advance list); it is reopened
    // (Close, Open) after the picker adds titles, and then leaves out those it added.
    virtual db::DataSet& Adiantamentos(const QString& cnpjEmitente, core::Chave codigoEmpresa) = 0;
    // Forgets the titles taken by an earlier load or click.
    virtual void LimpaAdiantamentosTomados() = 0;
    // Marks a title as taken: the reopened list leaves it out.
    virtual void TomaAdiantamento(core::Chave sequencialTitulo) = 0;
    // Reads the advance list again (Close, Open).
    virtual void ReabreAdiantamentos() = 0;
    // The carrier's rules; nothing when the category does not exist.
    virtual std::optional<RegrasFrete> Frete(core::Chave codigoFornecedor, core::Chave categoria) = 0;
    // An inbound or outbound invoice of the company with the key; the first.
    virtual std::optional<NotaReferenciada> NotaDaChave(const QString& chave, core::Chave codigoEmpresa) = 0;
    // The supplier's company name; nothing when there is no such supplier.
    virtual std::optional<QString> RazaoSocialFornecedor(core::Chave codigoFornecedor) = 0;
    // The category exit's reads; null: the database's (FonteMapeamentoSql).
    virtual FonteMapeamento* Mapeamento() { return nullptr; }
};

// The database's reads, on the shared connection, every value bound.
class FonteSql : public FonteImportacao {
public:
    FonteSql();
    ~FonteSql() override;
    std::optional<ParteXml> Parte(core::Chave codigoFornecedor, const QString& cnpj) override;
    QString UfEmpresa(core::Chave codigoEmpresa) override;
    db::DataSet& Adiantamentos(const QString& cnpjEmitente, core::Chave codigoEmpresa) override;
    void LimpaAdiantamentosTomados() override;
    void TomaAdiantamento(core::Chave sequencialTitulo) override;
    void ReabreAdiantamentos() override;
    std::optional<RegrasFrete> Frete(core::Chave codigoFornecedor, core::Chave categoria) override;
    std::optional<NotaReferenciada> NotaDaChave(const QString& chave, core::Chave codigoEmpresa) override;
    std::optional<QString> RazaoSocialFornecedor(core::Chave codigoFornecedor) override;

private:
    std::unique_ptr<db::Query> m_adiantamentos;
    QString m_cnpj;
    core::Chave m_empresa;
};

// The document's access key checked by the rule every key of the register is checked by
// (xelpa::ValidaChaveAcesso): 44 characters whose check digit matches. Raises RecusaXml naming it.
void VerificaChaveDoDocumento(const QString& chave);

class ImportadorXml : public QObject {
    Q_OBJECT
public:
    // The rows are the caller's (the screen's, the batch's) and outlive the importer.
    ImportadorXml(FonteImportacao& fonte, LinhasImportacaoXml& linhas, QObject* parent = nullptr);
    ~ImportadorXml() override;

    // Binds the document ("NFE" for an NF-e, anything else for a CT-e) and reads the parties' tax
    // ids; raises RecusaXml for a document this importer does not take, changing nothing: among
    // them a key whose check digit fails (VerificaChaveDoDocumento).
    void ExecutaWS(const QByteArray& xml, const QString& especie);
    // The header load: see the class comment. Raises core::EAbort after telling the user (on the
    // batch road: raises the message) when the party is not registered.
    void CarregaDadosNotaFiscal();
    // The sum of the payable rows that are advances.
    core::Decimal somaAdiantamentos();

    // Adds the chosen advances (by SEQUENCIAL_TITULO_PAGAR) of the advance list to the payables,
    // each worth its open value but at most `valorTotal`. Refuses with a message an empty choice and,
    // for more than one, a sum above the total (or a total of zero); stops at an unsettled advance,
    // those before it in the list staying added. Returns whether every chosen advance was added.
    bool AdicionaAdiantamentos(const std::set<core::Chave>& escolhidos, const core::Decimal& valorTotal);

    // The exit of the entry category with `categoria` (edt_CategoriaEntradaExit): shows its
    // description; a positive one must exist (else "Categoria de entrada não cadastrada" is raised,
    // nothing mapped) and becomes the import's category; the first one maps the items
    // (buscaDeParaCategoria), later ones leave the rows as they are. Then the category's flags, a
    // CT-e's payables made again, the column states and side groups and the automatic entry taxes'
    // switch. The screen applies the state fields below after it, also when it raised.
    void SaidaCategoria(core::Chave categoria);
    // Whether automatic entry taxes apply: configured, and the entry date (DataEntrada) on or after
    // their start (an empty date is before it); then the tax columns' states.
    void HabilitaDesabilitaImpostoEntradaAutomatico();
    void HabilitaDesabilitaColunasImpostoAuto();
    // The item mapping of the category in FSeqCategoriaEntrada (MapeamentoItensXml); marks the mapping
    // done (old_Categoria) before the first item is read.
    void buscaDeParaCategoria();
    // The category's side data emptied: expense contract, purchase orders (Ordens().Limpa),
    // occurrence reports, cattle orders and their flags.
    void limpaDadosCategoria();
    // The side groups the category asks for (grupos, decided by GruposGravacao::Da as the save
    // decides them) and their flags, Itens().solicita_boletim_ocorrencia among them.
    void configuraGruposCategoria();
    // The new financial rule applies: its configured start is set and the entry date is on or after it.
    bool verificaRegraFinanceira();
    void configuraColunaNotaRemessa();
    // A CT-e's payable rows made again for the category: the advance rows that the header load took
    // in stay, and the rest is made from the carrier's rules when the category is a freight one with
    // automatic instalments (then the rows cannot be edited), else from the document's `fat` (its
    // `vOrig`, else the total, as the header load reads it) and each element after it (its own
    // `vOrig`, else no value). The advances are taken off once, from the
    // earliest instalment on, as the header load takes them. Nothing happens on an NF-e.
    void geraTitulosAutomaticos();
    // "Inclui Titulo" of a CT-e whose payables may be edited: a row of value 0, number "0", due on the
    // issue date, of the issuer. Returns whether a row was added.
    bool sbInserirTituloClick();
    // "Exclui Titulo" of a CT-e whose payables may be edited: the current row goes, without asking.
    bool sbExcluirTituloClick();

    // The item grid's rules.
    GradeItensXml& Itens() { return *m_itens; }
    // The category exit's reads.
    FonteMapeamento& Mapeamento() { return *m_mapeamento; }
    // The purchase orders of the import and the material rules they decide.
    OrdensCompraXml& Ordens() { return *m_ordens; }
    // The cost distribution of the items of direct application.
    DistribuicaoCustoXml& Distribuicao() { return *m_distribuicao; }
    // The side functions the category switches on (occurrence reports, cattle orders, expense
    // contract) and the category search.
    LateraisImportacaoXml& Laterais() { return *m_laterais; }
    // What the part services read of this import.
    const PortaImportacao& Porta() const;

    // Every message of the import goes to the asker of its road (`contexto`): without a screen each
    // refusal raises with its own text and every question is answered No; on screen a refusal is
    // shown and the action ends silently.
    void recusa(const QString& mensagem, const QString& titulo) { contexto.Recusa(mensagem, titulo); }
    void recusa(const QString& mensagem, ui::MsgDlgType tipo) { contexto.Recusa(mensagem, tipo); }
    bool pergunta(const QString& texto) { return contexto.Pergunta(texto); }
    xelpa::Perguntador& Perguntas() { return contexto.Perguntas(); }

    // The road the caller hands the import's rules; every part service reads it from here. The
    // batch passes the answer-No asker and the batch road (no window, the batch's own cost rows
    // and texts).
    xelpa::ContextoRegras contexto;
    // The screen road's advance picker: shown when several advances are offered and the user
    // wants to choose. Unset (the batch road), nothing is chosen.
    std::function<void(db::DataSet& titulos, const core::Decimal& valorTotal)> escolheAdiantamentos;

    // Caller's values.
    core::Chave CodigoEmpresa;
    QString UfEmpresa;
    QString nChaveAcesso;
    QString nEspecie;
    core::Chave FSeqCategoriaEntrada;

    // The remembered mappings the category's mapping read (by normal code) and the category they
    // were read for: the save writes a remembered mapping only where the row no longer holds what
    // was read, so that a re-mapping made meanwhile by another import is not undone.
    std::optional<RespostaDepara> deparaLido;
    core::Chave deparaLidoCategoria;

    // Bound by ExecutaWS.
    QByteArray XMLDocument1; // the document's text as the caller placed it
    QString CNPJDestinatario;
    QString CNPJEmitente;
    const DocumentoXml* Documento() const { return m_doc.get(); }
    // The document's header as read, never changed by the import's parts.
    const CabecalhoXml& Cabecalho() const { return m_cab; }
    // The header replaced whole (a caller that gives the document's values without its text: tests).
    void DefineCabecalho(CabecalhoXml cabecalho) { m_cab = std::move(cabecalho); }
    // The document's items as read with the header, never changed by the import's parts.
    const std::vector<ItemXml>& ItensLidos() const { return m_itensLidos; }
    // The party the header load found (before it: only the supplier the caller chose) and its
    // classification, set by the load only.
    const ParteXml& Parte() const { return m_parte; }
    const ClassificacaoParteXml& Classificacao() const { return m_classificacao; }
    // The party's supplier code: before the header load the supplier the caller chose among those of
    // the issuer's tax id (the load looks the party up by it; 0: by the tax id alone); the save sets
    // the code it resolved for the entity.
    void DefineFornecedor(core::Chave codigo) { m_parte.codigoFornecedor = codigo; }
    // The supplier code the header load found, kept when the save sets the code it resolved: the
    // payables' supplier is compared with it.
    const core::Chave& FornecedorDaCarga() const { return m_fornecedorDaCarga; }

    // Filled by the header load.
    QString UfDestinatario;
    bool Confere = false;
    bool permiteEditarTitulos = true; // sbInserirTitulo / sbExcluirTitulo and the payables grid
    QString vTipoDocumentoXML;        // "NFe" or "CTe"

    // The entry category and what it decides.
    QDate DataEntrada;         // edt_Data; invalid while empty
    core::Chave old_Categoria; // the category of the item mapping; 0 until a mapping has run
    std::optional<CategoriaEntradaXml> q_CategoriaEntrada; // the category last read
    QString DescricaoCategoria;                            // lblCategoria
    int vRealizaApontamentoRetornoNotaRemessa = 0, vCategoriaServico = 0, vIdModalidadeTransporte = 0;
    int contrato_despesa = 0, ordem_compra_animais = 0; // solicita_boletim_ocorrencia: on Itens()
    double calcula_qtd = 0;
    QVariant vDataImpostoEntradaAutomatico;
    // The side groups the screen shows for the category.
    GruposGravacao grupos;
    bool btnVisualizaRegrasImpostosVisivel = false;
    bool colunaQtdeCxPcVisivel = false;
    bool quantidadesEditaveis = false; // "Qtde Estoque" and "Qtde Compra"
    bool colunaNotaRemessaVisivel = false;
    std::optional<bool> colunaReducaoIcmsVisivel; // decided when the grid has rows
    bool colunasImpostoFocaveis = true;           // the twelve tax mapping columns

    // The working rows the caller handed, and each of them under its name.
    LinhasImportacaoXml& Linhas() { return m_linhas; }
    db::MemDataSet& RxMemoryData;
    db::MemDataSet& RxMTitulos;
    db::MemDataSet& RxMDistribuicaoCusto;
    db::MemDataSet& RxMDistribuicaoCustoAux;
    db::MemDataSet& RxMemoryDocRelacionados;
    db::MemDataSet& RxMemoryOrdemCompra;
    db::MemDataSet& RxMemoryBO;
    db::MemDataSet& RxMemoryOcAnimais;

private:
    void fornecedorChange();
    void ofereceAdiantamentos();
    void criaParcelas();
    void criaReferencias();
    void insereTitulo(const QVariant& valor, const QString& numero, const QDate& vencimento,
                      core::Chave fornecedor, const QString& razao, qint64 sequencial,
                      core::Chave sequencialTitulo, int aprovado, int adiantamento);

    FonteImportacao& m_fonte;
    LinhasImportacaoXml& m_linhas;
    std::unique_ptr<PortaGradeXml> m_porta; // the item grid's, which reads more
    core::ScopedEventHandle m_fornecedorMuda;
    std::unique_ptr<DocumentoXml> m_doc;
    CabecalhoXml m_cab;
    std::vector<ItemXml> m_itensLidos;
    ParteXml m_parte;
    core::Chave m_fornecedorDaCarga;
    ClassificacaoParteXml m_classificacao;
    int m_contador = 1;
    bool m_escrevendoTitulos = false;
    std::unique_ptr<GradeItensXml> m_itens;
    std::unique_ptr<FonteMapeamentoSql> m_mapeamentoSql;
    FonteMapeamento* m_mapeamento = nullptr;
    std::unique_ptr<OrdensCompraXml> m_ordens;
    std::unique_ptr<DistribuicaoCustoXml> m_distribuicao;
    std::unique_ptr<LateraisImportacaoXml> m_laterais;
};

} // namespace xml_import
