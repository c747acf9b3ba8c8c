#include "xml_import/newest/ImportacaoCteDoLote.h"

#include "platform/core/Exception.h"
#include "xml_import/newest/DistribuicaoCustoXml.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/newest/OrdensCompraXml.h"
#include "xml_import/shared/GravacaoImportacaoXml.h"

namespace xml_import {

core::Chave
ImportaMultiCte(const xelpa::DocumentoMultiCte& documento, FonteImportacao& fonte,
                const std::function<void(ImportadorXml&, GravacaoImportacaoXml&)>& antesDaGravacao) {
    // The batch's own working rows, filled through the category exit.
    LinhasImportacaoXml linhas;
    ImportadorXml importador(fonte, linhas);
    // No window: the batch's road, where every question is answered No and every refusal raises its
    // text for the row's log.
    importador.contexto = documento.contexto;
    importador.contexto.lote = true;
    importador.CodigoEmpresa = documento.empresa;
    importador.UfEmpresa = documento.ufEmpresa;
    importador.nChaveAcesso = documento.chave;
    importador.nEspecie = QStringLiteral("CTE");
    try {
        importador.ExecutaWS(documento.xml, importador.nEspecie);
        if (const QString divergente =
                xelpa::ChaveDivergente(importador.Documento()->Chave(), documento.chave);
            !divergente.isEmpty())
            throw core::Exception(divergente);
    } catch (const core::Exception& e) {
        throw core::Exception(QStringLiteral("Erro ao importar XML: ") + e.Message() +
                              QStringLiteral(" - Chave de Acesso: ") + documento.chave);
    }
    importador.CarregaDadosNotaFiscal();
    // The row's issue day is the invoice's entry day: it decides the automatic entry taxes.
    importador.DataEntrada = documento.emissao;
    importador.HabilitaDesabilitaImpostoEntradaAutomatico();
    importador.SaidaCategoria(documento.categoria);
    DistribuicaoCustoXml& distribuicao = importador.Distribuicao();
    distribuicao.MultiCte_CONTA = documento.conta;
    distribuicao.MultiCte_OBJETO_CUSTO = documento.objetoCusto;
    distribuicao.MultiCte_DESCR_CONTA_CONTABIL_MC = documento.descricaoConta;
    distribuicao.MultiCte_DESCR_OBJETO_CUSTO_MC = documento.descricaoObjetoCusto;

    GravacaoImportacaoXml gravacao(importador);
    // The cost rows the save completes before its checks: those of the purchase orders, the
    // Multi CT-e row (the parameters' account and cost object over the freight's value) and the
    // freight rows, in that order. A save that completes them itself keeps its own step.
    if (!gravacao.geraDistribuicoes)
        gravacao.geraDistribuicoes = [&importador] {
            importador.Ordens().verificaOrdemCompraDireta();
            DistribuicaoCustoXml& d = importador.Distribuicao();
            d.geraDistribuicaoOrdemCompra();
            d.geraDistribuicaoMultiCte();
            d.geraDistribuicaoFrete();
        };
    if (antesDaGravacao)
        antesDaGravacao(importador, gravacao);
    TelaGravacao tela;
    tela.dataEntrada = documento.emissao;
    tela.dataEmissao = documento.emissao;
    tela.categoria = documento.categoria;
    return gravacao.B_GravaClick(tela).nota;
}

core::Chave ImportaMultiCteNoBanco(const xelpa::DocumentoMultiCte& documento) {
    FonteSql fonte;
    return ImportaMultiCte(documento, fonte);
}

} // namespace xml_import
