/*
 * Stands in for the database behind the importer, answering from public members that a test fills
 * beforehand. FonteTeste answers the import's own questions and hands out its MapeamentoTeste for
 * those of the category exit; a lookup that finds nothing gives nullopt. The advances are the one
 * answer with state: rows in a memory dataset, rebuilt from the open titles less the ones already
 * taken. The free functions load the sample documents and correct the check digit of a key.
 */
#pragma once
// What the importer's tests share: the fixtures' bytes and the database's answers as a test sets them.

#include "framework/Rotinas.h"
#include "support/Decimals.h"
#include "support/Textos.h"
#include "xml_import/newest/ImportadorXml.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace xml_import_teste {

using core::Decimal;
using namespace xml_import;

// The path starts at the source directory, so the working directory does not matter. ADD_FAILURE()
// marks the test failed without stopping it, and the caller goes on with empty bytes.
inline QByteArray Fixture(const char* nome) {
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/xml_import/") + QLatin1String(nome));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "fixture missing: " << nome;
    return f.readAll();
}

// A document whose Id carries a key with a wrong check digit (the published CT-e 3.00 sample
// cte-3.00-4312...0047 is one: the import refuses it), its key given the digit its other 43
// characters make, wherever the key is written; any other document as it is.
inline QByteArray ComDigitoDaChave(QByteArray xml) {
    for (const char* const prefixo : {"Id=\"NFe", "Id=\"CTe"}) {
        const qsizetype i = xml.indexOf(prefixo);
        if (i < 0)
            continue;
        // The 44 characters after the prefix. mid() returns fewer when the document ends early,
        // which the size test below filters out.
        const QByteArray chave = xml.mid(i + qsizetype(qstrlen(prefixo)), 44);
        const QByteArray certa =
            chave.left(43) + xelpa::DigitoChaveAcesso(QString::fromLatin1(chave.left(43))).toLatin1();
        if (chave.size() == 44 && certa != chave)
            xml.replace(chave, certa);
    }
    return xml;
}

using testsupport::D;

// The category exit's reads, as a test sets them: every positive category exists, nothing is
// remembered, automatic entry taxes are off.
class MapeamentoTeste : public FonteMapeamento {
public:
    std::map<qint64, CategoriaEntradaXml> categorias;
    std::optional<QDate> inicioImpostoAutomatico, inicioNovaDevFinanceira;
    std::map<QString, SituacaoIcmsXml> situacoes;
    RespostaDepara depara;
    std::optional<ParametroFreteXml> frete;

    // An entry set by the test wins, whatever its code. Otherwise a positive code is made up on
    // the spot: 12 gives code 12 and "Categoria 12", the other fields at their defaults.
    std::optional<CategoriaEntradaXml> Categoria(core::Chave categoria) override {
        if (const auto it = categorias.find(categoria.valor()); it != categorias.end())
            return it->second;
        // Zero and negative codes stand for a category that does not exist.
        if (categoria.valor() <= 0)
            return std::nullopt;
        CategoriaEntradaXml c;
        c.codigo = categoria;
        c.descricao = QStringLiteral("Categoria %1").arg(categoria.valor());
        return c;
    }
    std::optional<QDate> InicioImpostoEntradaAutomatico() override { return inicioImpostoAutomatico; }
    std::optional<QDate> InicioNovaDevFinanceira() override { return inicioNovaDevFinanceira; }
    std::optional<SituacaoIcmsXml> SituacaoIcms(const QString& codigo) override {
        const auto it = situacoes.find(codigo);
        // The two branches need a common type, hence the explicit optional around the value.
        return it == situacoes.end() ? std::nullopt : std::optional<SituacaoIcmsXml>(it->second);
    }
    // One answer for whatever is asked: the request is not looked at, so a test that needs another
    // answer changes `depara` between calls.
    RespostaDepara Depara(const PedidoDepara&) override { return depara; }
    std::map<ChaveLancamento, QString> UltimosLancamentos(const std::set<ChaveLancamento>&) override {
        return {};
    }
    std::optional<ParametroFreteXml> ParametroFrete(core::Chave, const QString&) override { return frete; }
    invoice_items::RegrasPorClassificacao RegrasICMS(const invoice_items::ChavesRegraEntrada&,
                                                     const std::set<qint64>&) override {
        return {};
    }
    invoice_items::RegrasPorClassificacao RegrasIPI(const invoice_items::ChavesRegraEntrada&,
                                                    const std::set<qint64>&) override {
        return {};
    }
    invoice_items::RegrasPorClassificacao RegrasPISCOFINS(const invoice_items::ChavesRegraEntrada&,
                                                          const std::set<qint64>&) override {
        return {};
    }
    // Leaves the grid as it came.
    void PreparaGrade(GradeItensXml&, const std::vector<LinhaGradeXml>&) override {}
};

// The database's answers, as a test sets them.
class FonteTeste : public FonteImportacao {
public:
    // The structure has to be complete before Open(). ReabreAdiantamentos() finds these fields by
    // name, so one it writes must be added here too.
    FonteTeste() {
        for (const char* c : {"SEQUENCIAL_TITULO_PAGAR", "CODIGO_FORNECEDOR"})
            titulos.AddField(QLatin1String(c), db::FieldType::LargeInt);
        for (const char* c : {"NUMERO_TITULO", "RAZAO_SOCIAL_FORNECEDOR"})
            titulos.AddField(QLatin1String(c), db::FieldType::String, 100);
        for (const char* c : {"DATA_VENCIMENTO", "DATA_BAIXA"})
            titulos.AddField(QLatin1String(c), db::FieldType::DateTime);
        titulos.AddField(QStringLiteral("VALOR_ABERTO"), db::FieldType::BCD);
        titulos.AddField(QStringLiteral("SITUACAO_APROVACAO"), db::FieldType::Integer);
        titulos.Open();
    }
    // An advance as a test lists it: `aberto` is the open amount as decimal text, and `liquidado`
    // gives the row a settlement date.
    struct Titulo {
        qint64 seq;
        const char* numero;
        const char* aberto;
        bool liquidado;
    };
    std::vector<Titulo> abertos;
    // The titles already taken, which ReabreAdiantamentos() leaves out.
    std::set<core::Chave> tomados;
    std::map<QString, ParteXml> partes; // by tax id
    std::optional<RegrasFrete> frete;
    std::map<QString, NotaReferenciada> notas;
    // The tax ids asked for, in order and as they came, repeats included, so a test can check
    // which lookups were made.
    QStringList perguntasCnpj;
    db::MemDataSet titulos;

    // The tax id is normalized before the search, while the helper Parte() below stores its key as
    // given. Keys of `partes` must therefore already be in the form NormalizaCnpj() returns.
    std::optional<ParteXml> Parte(core::Chave, const QString& cnpj) override {
        perguntasCnpj << cnpj;
        const auto it = partes.find(NormalizaCnpj(cnpj));
        return it == partes.end() ? std::nullopt : std::optional<ParteXml>(it->second);
    }
    QString UfEmpresa(core::Chave) override { return QStringLiteral("PR"); }
    // Builds the rows when there are none and otherwise returns them as they stand. The supplier
    // and the company are ignored.
    db::DataSet& Adiantamentos(const QString&, core::Chave) override {
        if (titulos.RecordCount() == 0)
            ReabreAdiantamentos();
        return titulos;
    }
    void LimpaAdiantamentosTomados() override { tomados.clear(); }
    // Changes the set alone: the title's row stays in the dataset until ReabreAdiantamentos()
    // runs.
    void TomaAdiantamento(core::Chave seq) override { tomados.insert(seq); }
    // Rebuilds the rows from scratch, since appending to the old ones would repeat them. With
    // titles 1 and 2 open and 1 taken, one row is left, that of title 2.
    void ReabreAdiantamentos() override {
        titulos.EmptyTable();
        for (const Titulo& t : abertos) {
            if (tomados.count(core::Chave(t.seq)))
                continue;
            titulos.Append();
            titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetAsInteger(t.seq);
            titulos.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetAsInteger(7);
            titulos.FieldByName(QStringLiteral("NUMERO_TITULO")).SetAsString(QLatin1String(t.numero));
            titulos.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))
                .SetAsString(QStringLiteral("Fornecedor"));
            titulos.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDate(QDate(2026, 8, 1));
            // A title still open leaves DATA_BAIXA unset.
            if (t.liquidado)
                titulos.FieldByName(QStringLiteral("DATA_BAIXA")).SetAsDate(QDate(2026, 7, 1));
            titulos.FieldByName(QStringLiteral("VALOR_ABERTO")).SetAsBCD(D(t.aberto));
            titulos.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).SetAsInteger(1);
            titulos.Post();
        }
    }
    std::optional<RegrasFrete> Frete(core::Chave, core::Chave) override { return frete; }
    std::optional<NotaReferenciada> NotaDaChave(const QString& chave, core::Chave) override {
        const auto it = notas.find(chave);
        return it == notas.end() ? std::nullopt : std::optional<NotaReferenciada>(it->second);
    }
    // Reads `fornecedores`, which the helper Parte() does not fill: a test that needs both the
    // party and this name sets both.
    std::optional<QString> RazaoSocialFornecedor(core::Chave codigo) override {
        const auto it = fornecedores.find(codigo.valor());
        return it == fornecedores.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    std::map<qint64, QString> fornecedores;
    MapeamentoTeste mapeamento;
    bool mapeamentoDoBanco = false; // the category exit reads the test database
    // The pointer is to a member, so this object keeps ownership and must outlive whoever uses it.
    FonteMapeamento* Mapeamento() override { return mapeamentoDoBanco ? nullptr : &mapeamento; }
    static QString NormalizaCnpj(const QString& c) { return xelpa::NormalizaDocumento(c); }
    // Registers a party under its tax id, replacing an earlier one with the same id. Its state,
    // SC, differs from the PR that UfEmpresa() answers, so the party is from outside the company's
    // state.
    void Parte(const char* cnpj, double fornecedor, const char* nome) {
        ParteXml p;
        p.codigoFornecedor = core::Chave(qint64(fornecedor));
        p.nome = QLatin1String(nome);
        p.uf = QStringLiteral("SC");
        p.idEntidade = core::Chave(10);
        p.naturezaEstabelecimento = 2;
        p.enquadramentoCliente = 1;
        partes[QLatin1String(cnpj)] = p;
    }
};

} // namespace xml_import_teste
