#pragma once
// What the entry category's exit reads of the database: the category, the automatic entry taxes'
// switch, the remembered mappings and earlier entries of all the document's items, the CT-e freight
// parameter and the entry tax rules. The reads of many items are set-based: one statement for all the
// items' codes, not one per item. FonteMapeamentoSql is the database's; tests answer for it.

#include "invoice_items/RegrasImpostoEntradaLote.h"
#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace xml_import {

class GradeItensXml;

// The entry category's row (`q_CategoriaEntrada`); a null flag reads 0.
struct CategoriaEntradaXml {
    core::Chave codigo = {};
    QString descricao = {};
    int devolucao = 0;
    int realizarApontamentoRetRem = 0;
    int utilizaQuantidadeCaixa = 0;
    int notaComplemento = 0;
    int servicos = 0;
    int idModalidadeTransporte = 0;
    int solicitarBoletimOcorrencia = 0;
    int contratoDespesa = 0;
    int exigeOrdemCompraAnimais = 0;
    int permitirTranspInterestadual = 0;
    int informarQtdeAuxMovEstoque = 0;
};

// A supplier's product code remembered as a material.
struct MaterialFornecedorXml {
    QString codigoMaterial;
    qint64 idClassificacaoFiscal = 0;
    core::Chave codigoFornecedor;
};

// A PIS/COFINS situation remembered, with the default rates of the situation it maps to (Null: none).
struct PisCofinsParaXml {
    QString para;
    std::optional<core::Decimal> aliquotaPis;
    std::optional<core::Decimal> aliquotaCofins;
};

// The codes of all the items whose remembered mappings are wanted, each in its normal form
// (NormalizaDepara).
struct PedidoDepara {
    QString cnpjEmitente;
    core::Chave categoria;
    core::Chave codigoEmpresa;
    std::set<QString> produtos;
    std::set<qint64> cfops;
    std::set<QString> icms, ipi, pisCofins;
};

// The remembered mappings found, by normal code.
struct RespostaDepara {
    std::map<QString, MaterialFornecedorXml> produtos;
    std::map<qint64, QString> cfops;
    std::map<QString, QString> icms, ipi;
    std::map<QString, PisCofinsParaXml> pisCofins;
};

// An earlier entry's key: material, CFOP, supplier.
using ChaveLancamento = std::tuple<QString, qint64, core::Chave>;

// The CT-e freight parameter of a category.
struct ParametroFreteXml {
    QString codigoMaterial;
    QString unidadeMedida;
    QString materialDescricaoDe;
    QString cstIcms, cstIpi, cstPisCofins;
    core::Decimal aliquotaIcms, aliquotaIpi, aliquotaPis, aliquotaCofins; // a null rate reads 0
    qint64 idClassificacaoFiscal = 0;
};

// An ICMS situation's taxation and reduction kinds (`Q_SituacaoTributaria`).
struct SituacaoIcmsXml {
    int tipoTributacao = 0;
    int tipoReducao = 0;
};

// What the item grid's rules are about to be given for one row, so that their reads can be made for
// all rows at once.
struct LinhaGradeXml {
    QString material;
    QString unidadeMedida;
    QString cfopPara, icmsPara, ipiPara, cofinsPara;
};

class FonteMapeamento {
public:
    virtual ~FonteMapeamento() = default;
    // The category's row; nothing when it does not exist.
    virtual std::optional<CategoriaEntradaXml> Categoria(core::Chave categoria) = 0;
    // The start of automatic entry taxes; nothing when they are not configured.
    virtual std::optional<QDate> InicioImpostoEntradaAutomatico() = 0;
    // The configured start of the new financial return rule (`INICIO_NOVA_DEV_FINANCEIRA`); nothing
    // when not set.
    virtual std::optional<QDate> InicioNovaDevFinanceira() = 0;
    virtual std::optional<SituacaoIcmsXml> SituacaoIcms(const QString& codigo) = 0;
    // The remembered mappings of every code asked for.
    virtual RespostaDepara Depara(const PedidoDepara& pedido) = 0;
    // The IPI situation of an earlier entry of each key (the latest), for the keys that have one.
    virtual std::map<ChaveLancamento, QString>
    UltimosLancamentos(const std::set<ChaveLancamento>& chaves) = 0;
    // The category's freight parameter for a description (compared without regard to case).
    virtual std::optional<ParametroFreteXml> ParametroFrete(core::Chave categoria,
                                                            const QString& descricao) = 0;
    // The entry tax rules of each classification (invoice_items::BuscaRegras*).
    virtual invoice_items::RegrasPorClassificacao RegrasICMS(const invoice_items::ChavesRegraEntrada& chaves,
                                                             const std::set<qint64>& classificacoes) = 0;
    virtual invoice_items::RegrasPorClassificacao RegrasIPI(const invoice_items::ChavesRegraEntrada& chaves,
                                                            const std::set<qint64>& classificacoes) = 0;
    virtual invoice_items::RegrasPorClassificacao
    RegrasPISCOFINS(const invoice_items::ChavesRegraEntrada& chaves,
                    const std::set<qint64>& classificacoes) = 0;
    // The three taxes' rules at once; a source that reads them apart asks for each in turn.
    virtual invoice_items::RegrasEntradaLote Regras(const invoice_items::ChavesRegraEntrada& chaves,
                                                    const std::set<qint64>& classificacoes) {
        return {RegrasICMS(chaves, classificacoes), RegrasIPI(chaves, classificacoes),
                RegrasPISCOFINS(chaves, classificacoes)};
    }
    // Reads beforehand what the item grid's rules will read for these rows, all rows at once; a source
    // that reads row by row leaves the rules to read for themselves.
    virtual void PreparaGrade(GradeItensXml& grade, const std::vector<LinhaGradeXml>& linhas) = 0;
    // The rules of the classifications and the grid's reads for the rows: a source that can sends
    // them together; by default the rules (Regras), then the grid (PreparaGrade).
    virtual invoice_items::RegrasEntradaLote
    RegrasEPreparaGrade(const invoice_items::ChavesRegraEntrada& chaves,
                        const std::set<qint64>& classificacoes, GradeItensXml& grade,
                        const std::vector<LinhaGradeXml>& linhas) {
        invoice_items::RegrasEntradaLote r = Regras(chaves, classificacoes);
        PreparaGrade(grade, linhas);
        return r;
    }
};

class FonteMapeamentoSql : public FonteMapeamento {
public:
    std::optional<CategoriaEntradaXml> Categoria(core::Chave categoria) override;
    std::optional<QDate> InicioImpostoEntradaAutomatico() override;
    std::optional<QDate> InicioNovaDevFinanceira() override;
    std::optional<SituacaoIcmsXml> SituacaoIcms(const QString& codigo) override;
    RespostaDepara Depara(const PedidoDepara& pedido) override;
    std::map<ChaveLancamento, QString> UltimosLancamentos(const std::set<ChaveLancamento>& chaves) override;
    std::optional<ParametroFreteXml> ParametroFrete(core::Chave categoria, const QString& descricao) override;
    invoice_items::RegrasPorClassificacao RegrasICMS(const invoice_items::ChavesRegraEntrada& chaves,
                                                     const std::set<qint64>& classificacoes) override;
    invoice_items::RegrasPorClassificacao RegrasIPI(const invoice_items::ChavesRegraEntrada& chaves,
                                                    const std::set<qint64>& classificacoes) override;
    invoice_items::RegrasPorClassificacao RegrasPISCOFINS(const invoice_items::ChavesRegraEntrada& chaves,
                                                          const std::set<qint64>& classificacoes) override;
    invoice_items::RegrasEntradaLote Regras(const invoice_items::ChavesRegraEntrada& chaves,
                                            const std::set<qint64>& classificacoes) override;
    void PreparaGrade(GradeItensXml& grade, const std::vector<LinhaGradeXml>& linhas) override;
    invoice_items::RegrasEntradaLote RegrasEPreparaGrade(const invoice_items::ChavesRegraEntrada& chaves,
                                                         const std::set<qint64>& classificacoes,
                                                         GradeItensXml& grade,
                                                         const std::vector<LinhaGradeXml>& linhas) override;
};

} // namespace xml_import
