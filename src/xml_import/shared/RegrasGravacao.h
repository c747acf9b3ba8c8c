#pragma once
// What a save runs by, beside the import it saves: the entry category's row as the save reads it,
// the side groups the category decides, a generation's own rules (RegrasGravacao) and the outcome of
// a save that committed. The import save (GravacaoImportacaoXml) and its item steps
// (GravacaoItensXml) read them; the importers decide their side groups by the same rule.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace xml_import {

// The entry category's row as the save reads it (every flag 0 when Null).
struct CategoriaGravacao {
    bool existe = false;
    int devolucao = 0, notaComplemento = 0, servicos = 0, relacionarDocumentos = 0;
    int solicitarBoletim = 0, contratoDespesa = 0, exigeOrdemCompraAnimais = 0, imprimeNotaDevolucao = 0;
    int permiteTranspInterestadual = 0, realizaApontamentoRetRem = 0, obrigatorioOrdemCompra = 0;
    core::Chave idModalidadeTransporte; // 0 when Null
    static CategoriaGravacao Le(core::Chave categoria);
};

// The side groups the category shows, and the flags they stand for. On screen the category's exit
// shows them; the save decides them from the category itself, so both roads check alike.
struct GruposGravacao {
    bool ordemCompra = false;        // gbOrdemCompra
    bool boletim = false;            // gbBoletimOcorrencia: solicita_boletim_ocorrencia
    bool regraFinanceira = false;    // GRB_RegraFinanceira
    bool contrato = false;           // gbContratoDespesas: contrato_despesa
    bool ordemCompraAnimais = false; // gbOrdemCompraAnimais: ordem_compra_animais
    // `inicioNovaDevolucao`: INICIO_NOVA_DEV_FINANCEIRA of the configuration.
    static GruposGravacao Da(const CategoriaGravacao& c, bool nfe, const QDate& dataEntrada,
                             const QVariant& inicioNovaDevolucao);
    bool operator==(const GruposGravacao&) const = default;
};

// The outcome of a save that committed.
struct ResultadoGravacao {
    core::Chave nota;             // the new invoice's key
    bool inconsistencias = false; // the close after the import failed
    QString motivo;               // its text
    bool divergencias = false;    // the close found divergences: the editor opens on them
    bool xmlPendente = false;     // storing the XML after the commit failed
    QString motivoXml;            // its text
    QString motivoAposCommit;     // another step after the commit failed (opening the editor)
    bool conexaoPerdida = false;  // one of them lost the connection
};

// A generation's own rules in the shared save, each a switch or a step; the defaults are the newest
// importer's, so it builds the save with none of them set.
struct RegrasGravacao {
    // The checks' messages begin with this (the second generation: the document's number and " - ").
    QString prefixo;
    // The category's side groups (an order required, the expense contract, cattle orders, occurrence
    // reports, the transport modality), the payables' supplier question, a CT-e's referenced documents
    // entered first and the shipment invoice of a return of goods: the newest importer's checks.
    bool gruposDaCategoria = true;
    // A grid row's own CFOP against the document (the current row of RxMemoryData); unset:
    // validaCfopEntrada. Raises its text, or shows it and ends silently.
    std::function<void()> verificaCfop;
    // TOTAL_PRODUTOS and VALOR_SERVICO by the category's SERVICOS; otherwise by the kind of document
    // (an NF-e's products, a CT-e's service).
    bool servicoPelaCategoria = true;
    // The text a failure of the save raises, from the failure's own; unset: "Erro ao importar nota N - ".
    std::function<QString(const QString& texto)> textoFalha;
    // The referenced documents' writer, inside the unit; unset: gravaDocumentosReferenciados.
    std::function<void(core::Chave nota)> gravaReferencias;
    // The XML stored inside the unit (else after the commit, in a unit of its own); the invoice closed
    // after the import (the newest importer).
    bool xmlNaUnidade = false;
    bool fechaNota = true;
    // After the commit, before the outcome is told (the file moved, the unit costs refreshed).
    std::function<void(const ResultadoGravacao&)> aposCommit;

    // The items.
    // One item per own material with the codes, units, warehouse and rates of its first row, the
    // quantities, values, bases and taxes added, no expenses or freight carried; a first row without
    // converted quantity is refused unless the category is a complement (an empty one always). Else
    // one item per material and shipment invoice ("Agrupar Qtde*").
    bool porMaterialPrimeiraLinha = false;
    // The taxes as the document gives them (no IPI, PIS or COFINS value computed from base and rate),
    // a CT-e's bases filled as an NF-e's, and every base still zero (the ST one and an IPI without
    // credit included) the item's value less its discount.
    bool impostosDoDocumento = false;
    // The entry tax rules as the importer decided them (off: never applied).
    bool impostoEntradaAutomatico = true;
    // A return's party is a customer: no supplier's product codes are remembered for it.
    bool semProdutosEmDevolucao = false;
    // A return's rows need their quantity too (only a complement's may have none).
    bool quantidadeEmDevolucao = false;
    // The ICMS reduction goes with the rates (a CT-e's from its first row, an NF-e's from its last);
    // otherwise it is the last row's.
    bool reducaoComAliquotas = false;
    // VALOR_TOTAL holds the item's IPI; SITUACAO_TRIBUTARIA_ICMS repeats the ICMS situation;
    // DESTACA_IPI_BASE_CALCULO_ICMS comes from the material (else 0); the retained ST's format is kept.
    bool ipiNoValorTotal = true;
    bool situacaoIcmsNasDuasColunas = false;
    bool destacaIpiDoMaterial = true;
    bool icmsStRetido = true;
    // QUANTIDADE and QUANTIDADE_CONVERSAO written also without a converted quantity; VALOR_IPI only
    // for an item without IPI credit; the PIS and COFINS values released.
    bool quantidadeSemConversao = false;
    bool ipiSoSemCredito = false;
    bool pisCofinsLiberados = false;
    // The PIS and COFINS values released as the ICMS, IPI and ISS ones are: unless the entry tax rules
    // apply (else never released).
    bool pisCofinsPeloAutomatico = false;
    // While the entry tax rules apply, the item's ICMS base and value computed from its values.
    bool icmsCalculadoComRegras = false;
    // QUANTIDADE_UND: the quantity in the document's unit times the material's purchase factor when
    // the category does not ask for the auxiliary quantity (`calcula_qtd` 0); else the quantity.
    bool quantidadeUndPorFator = false;
    // A CT-e's freight parameter remembered for every grid row's description (else the first row's),
    // or for each item by its first row's description, with the item's own values.
    bool parametroCtePorLinha = false;
    bool parametroCtePorItem = false;
    // The payables' collection place falls back on the company's financial parameters.
    bool localCobrancaDosParametros = false;
    // The cost rows of the importer's distribution dataset (off: only those the save's own rules
    // give, `GravacaoItensXml::DefineCustos`).
    bool distribuicaoDoImportador = true;
    // The distribution of an item counts its retained ST; the refusal's text (unset: the newest's).
    bool stNaDistribuicao = true;
    std::function<QString(const QString& material, const core::Decimal& distribuido,
                          const core::Decimal& itens)>
        textoDistribuicao;
};

} // namespace xml_import
