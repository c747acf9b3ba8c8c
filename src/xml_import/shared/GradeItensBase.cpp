/*
 * Holds what the item grids share: cached access to the current row's fields, edit and post steps,
 * column state, and reads that go through a batch while one is open. Rules fetch data with le and
 * write to the row through campo, so the same rule works with or without a batch.
 */
#include "xml_import/shared/GradeItensBase.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Decimal.h"
#include "platform/db/MemDataSet.h"
#include "xml_import/shared/LoteConsultasXml.h"
#include "xml_import/shared/PesquisasXml.h"

namespace xml_import {

// Accepts digits only, after trimming: " 0123 " gives 123, while "12a", "-5" and an empty text
// give null.
QVariant CodigoDoTexto(const QString& texto) {
    const QString t = texto.trimmed();
    bool ok = !t.isEmpty();
    for (const QChar c : t)
        ok = ok && c.isDigit();
    return ok ? QVariant(t.toLongLong()) : QVariant();
}

QVariant NuloSeVazio(const QString& texto) {
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

GradeItensBase::GradeItensBase(db::MemDataSet& dados, const bool& confere)
    : m_dados(dados)
    , m_confere(confere) {}

GradeItensBase::~GradeItensBase() = default;

db::Field& GradeItensBase::campo(const char* nome) {
    // A reference to the map's slot, so the field found below is remembered for later calls.
    db::Field*& f = m_campos[nome];
    if (!f)
        f = &m_dados.FieldByName(QLatin1String(nome));
    return *f;
}

QVariant GradeItensBase::material() {
    return CodigoDoTexto(campo("ProdutoPara").AsString());
}

// Acts only from Browse, so a row already being inserted or edited keeps its state.
void GradeItensBase::edita() {
    if (m_dados.State() == db::DataSetState::Browse)
        m_dados.Edit();
}

void GradeItensBase::gravaLinha() {
    if (m_dados.State() != db::DataSetState::Browse)
        m_dados.Post();
}

std::shared_ptr<db::DataSet> GradeItensBase::le(const QString& sql, const QVariantMap& valores) {
    if (m_lote)
        return m_lote->Le(sql, valores);
    return xelpa::AbreConsulta(sql, valores);
}

void GradeItensBase::EncerraLote() {
    // The count must be taken before the batch is released.
    m_leiturasUltimoLote = m_lote ? m_lote->Leituras() : 0;
    m_lote.reset();
}

void GradeItensBase::somenteLeitura(std::initializer_list<const char*> campos, bool ligado) {
    bool mudou = false;
    for (const char* c : campos) {
        const QString nome = QLatin1String(c);
        // The change comes before "|| mudou" so that short-circuiting never skips a field once one
        // has changed.
        mudou = (ligado ? m_somenteLeitura.insert(nome).second : m_somenteLeitura.erase(nome) > 0) || mudou;
    }
    if (mudou && aoMudarColunas)
        aoMudarColunas();
}

void GradeItensBase::defineDistribuicao(bool visivel) {
    if (visivel == m_distribuicao)
        return;
    m_distribuicao = visivel;
    if (aoMudarDistribuicao)
        aoMudarDistribuicao();
}

void GradeItensBase::defineFator(const std::shared_ptr<db::DataSet>& fator) {
    if (fator->Eof())
        return;
    edita();
    campo("FatorConversao").SetAsBCD(fator->Fields(0).AsBCD());
}

void GradeItensBase::converteQuantidade(bool compra) {
    const core::Decimal qtde = campo("ProdutoQtde").AsBCD();
    if (compra)
        campo("QuantidadeCompra").SetAsBCD(qtde);
    // The stock quantity has three decimals, halves to the even neighbour.
    campo("QuantidadeConvertida")
        .SetAsBCD((campo("FatorConversao").AsBCD() * qtde).Rescale(3, core::RoundingMode::HalfEven));
}

// Wraps the search's own SQL as a subquery, so it must expose a "Código" column. A null code
// matches nothing.
bool GradeItensBase::cfopNaPesquisa(const PesquisaXml& pesquisa, const QVariant& codigo) {
    QVariantMap valores = pesquisa.valores;
    valores.insert(QStringLiteral("cfop_informado"), codigo);
    return !le(QStringLiteral("select 1 from (%1) x where x.\"Código\" = :cfop_informado").arg(pesquisa.sql),
               valores)
                ->Eof();
}

} // namespace xml_import
