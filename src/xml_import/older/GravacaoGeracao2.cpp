#include "xml_import/older/GravacaoGeracao2.h"

#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "xml_import/older/DocumentosReferenciadosAnterior.h"
#include "xml_import/older/GradeItensAnterior.h"
#include "xml_import/older/ImportadorAnterior.h"
#include "xml_import/older/OrdensCompraAnterior.h"
#include "xml_import/shared/GravacaoItensXml.h"
#include "xml_import/shared/ImportacaoGravada.h"

#include <QScopedValueRollback>

namespace xml_import {

GravacaoGeracao2::GravacaoGeracao2(ImportadorAnterior& importador)
    : m_imp(importador) {}

RegrasGravacao GravacaoGeracao2::Regras(ImportadorAnterior& imp) {
    RegrasGravacao r;
    r.prefixo = imp.nNF + QStringLiteral(" - ");
    // None of the newest importer's side groups, supplier question or referenced-document checks.
    r.gruposDaCategoria = false;
    // A supplier's CFOP of 5, 6 or 7 asks for an own one of 1, 2 or 3; an own CFOP has four digits.
    r.verificaCfop = [&imp] {
        db::MemDataSet& d = imp.RxMemoryData;
        if (!d.FieldByName(QStringLiteral("CfopDe")).AsString().trimmed().isEmpty())
            imp.Itens().validaPrimeiroDigitoCfop();
        const QString para = d.FieldByName(QStringLiteral("CfopPara")).AsString().trimmed();
        if (para.size() < 4)
            imp.recusa(imp.nNF + QStringLiteral(" - O Campo CFOP Para ") + para +
                           QStringLiteral(" não pode ser menor que 4 dígitos."),
                       ui::mtWarning);
    };
    r.servicoPelaCategoria = false;
    r.textoFalha = [&imp](const QString& texto) {
        return QStringLiteral("Importação não realizada!\r\r") +
               (texto.startsWith(QLatin1String(" - ")) ? imp.nNF + texto : texto);
    };
    r.gravaReferencias = [&imp](core::Chave nota) {
        gravaDocumentosReferenciados(imp, nota);
    };
    // The XML goes with the invoice in the same unit; the invoice stays open for the clerk.
    r.xmlNaUnidade = true;
    r.fechaNota = false;
    r.quantidadeEmDevolucao = true;
    r.reducaoComAliquotas = true;
    r.ipiNoValorTotal = false;
    r.situacaoIcmsNasDuasColunas = true;
    r.destacaIpiDoMaterial = false;
    r.icmsStRetido = false;
    r.icmsCalculadoComRegras = true;
    r.pisCofinsPeloAutomatico = true;
    r.quantidadeUndPorFator = true;
    r.parametroCtePorLinha = true;
    r.localCobrancaDosParametros = true;
    r.stNaDistribuicao = false;
    r.textoDistribuicao = [](const QString& material, const core::Decimal&, const core::Decimal&) {
        return QStringLiteral("Valor da Distribuição Financeira não confere com os itens da nota. Item:") +
               material;
    };
    return r;
}

ResultadoGravacao GravacaoGeracao2::B_GravaClick(const TelaGravacao& tela) {
    if (const QString semDireito = GravacaoImportacaoXml::SemDireitoDeInclusao(); !semDireito.isEmpty())
        m_imp.recusa(m_imp.nNF + QStringLiteral(" - ") + semDireito, QStringLiteral(".:: Informação ::."));
    // Every item of the document must have its row: a mapping a refused code stopped goes on at the
    // category's next exit.
    if (tela.categoria.valida() && !m_imp.MapeamentoCompleto())
        m_imp.recusa(m_imp.nNF + QStringLiteral(" - Operação não realizada! Existem itens do documento sem "
                                                "mapeamento. Saia da Categoria de Entrada para mapeá-los."),
                     QStringLiteral(".:: Informação ::."));
    m_imp.geraCustoMedio = false;
    const QScopedValueRollback<bool> gravando(m_imp.gravando, true);

    RegrasGravacao regras = Regras(m_imp);
    const GravacaoImportacaoXml* feita = nullptr;
    regras.aposCommit = [this, &feita](const ResultadoGravacao& r) {
        // The unit costs follow when an item took a tax credit.
        bool credito = false;
        if (const GravacaoItensXml* itens = feita->Itens())
            for (const ItemGravacao& i : itens->Itens())
                credito = credito || i.creditaIpi == 1 || i.creditaIcms == 1 || i.creditaIcmsSt == 1 ||
                          i.creditaPis == 1 || i.creditaCofins == 1;
        m_imp.geraCustoMedio = credito;
        if (moverXML)
            moverXML();
        m_imp.Itens().atualizaDadosCustoMedioUnitario(r.nota);
    };
    GravacaoImportacaoXml gravacao(ImportacaoGravada(m_imp), std::move(regras));
    feita = &gravacao;
    // With no distribution yet, the listed orders give it.
    gravacao.geraDistribuicoes = [this] {
        m_imp.Ordens().verificaOrdemCompraDireta();
        m_imp.Ordens().geraDistribuicaoCustoOrdens();
    };
    gravacao.foca = foca;
    gravacao.aguarde = aguarde;
    gravacao.abreNota = abreNota;
    gravacao.notaImportada = notaImportada;
    return gravacao.B_GravaClick(tela);
}

} // namespace xml_import
