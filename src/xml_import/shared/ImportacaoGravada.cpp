/*
 * Binds one view onto either of two importers, so that the save's code need not know which one it
 * works for. Each public constructor delegates to a shared template, which binds the members both
 * importers name alike, and passes the differing ones in a Proprios. Its body then sets the
 * callbacks whose source differs. Nothing is copied out of the importer's datasets, and writes
 * through the callbacks land in the importer itself.
 */
#include "xml_import/shared/ImportacaoGravada.h"

#include "platform/core/Exception.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/newest/OrdensCompraXml.h"
#include "xml_import/older/ImportadorAnterior.h"
#include "xml_import/older/OrdensCompraAnterior.h"
#include "xml_import/shared/CamposImportador.h"
#include "xml_import/shared/OrdensListadas.h"

namespace xml_import {
namespace {

// What an older generation does not hold reads as nothing.
const QString kVazio;
// These need static storage: the view keeps references to them, and a temporary passed in their
// place would die when construction ends.
const core::Chave kSemChave;
const int kNenhum = 0;

} // namespace

// Proprios is read only during construction; the view binds to what it refers to, not to the
// struct. Parte() is called once, here, so its reference must stay valid for the view's life,
// while document, header and items are fetched again at each call.
template <typename Importador>
ImportacaoGravada::ImportacaoGravada(Importador& i, const Proprios& p)
    : RxMemoryData(i.RxMemoryData)
    , RxMTitulos(i.RxMTitulos)
    , RxMDistribuicaoCusto(i.RxMDistribuicaoCusto)
    , RxMemoryDocRelacionados(i.RxMemoryDocRelacionados)
    , RxMemoryOrdemCompra(i.RxMemoryOrdemCompra)
    , RxMemoryBO(p.RxMemoryBO)
    , RxMemoryOcAnimais(p.RxMemoryOcAnimais)
    , contexto(i.contexto)
    , XMLDocument1(i.XMLDocument1)
    , vTipoDocumentoXML(p.vTipoDocumentoXML)
    , CodigoEmpresa(i.CodigoEmpresa)
    , fornecedorDaCarga(p.fornecedorDaCarga)
    , UfDestinatario(p.UfDestinatario)
    , vImpostoEntradaAutomatico(p.vImpostoEntradaAutomatico)
    , vRealizaApontamentoRetornoNotaRemessa(p.vRealizaApontamentoRetornoNotaRemessa)
    , calcula_qtd(i.calcula_qtd)
    , m_parte(i.Parte())
    , m_defineFornecedor([&i](core::Chave codigo) { i.DefineFornecedor(codigo); })
    , m_documento([&i] { return i.Documento(); })
    , m_cabecalho([&i]() -> const CabecalhoXml& { return i.Cabecalho(); })
    , m_itensLidos([&i]() -> const std::vector<ItemXml>& { return i.ItensLidos(); }) {}

ImportacaoGravada::ImportacaoGravada(ImportadorXml& i)
    : ImportacaoGravada(i,
                        Proprios{&i.RxMemoryBO, &i.RxMemoryOcAnimais, i.vTipoDocumentoXML,
                                 i.FornecedorDaCarga(), i.UfDestinatario, i.Itens().vImpostoEntradaAutomatico,
                                 i.vRealizaApontamentoRetornoNotaRemessa}) {
    m_categoria = [&i] {
        return i.FSeqCategoriaEntrada;
    };
    m_defineCategoria = [&i](core::Chave c) {
        i.FSeqCategoriaEntrada = c;
    };
    // The pointer leads into the importer's own answer, so it holds only until that answer is
    // replaced. Mappings read for category 5 but asked for 7 give null.
    m_deparaLido = [&i](core::Chave categoria) -> const RespostaDepara* {
        return i.deparaLido && i.deparaLidoCategoria == categoria ? &*i.deparaLido : nullptr;
    };
    m_temOrdens = [&i] {
        return i.Ordens().TemOrdens();
    };
    m_valorChaveOrdens = [&i] {
        return i.Ordens().ValorChave();
    };
    m_pergunta = [&i](const QString& texto) {
        return i.pergunta(texto);
    };
}

// m_pergunta and m_deparaLido stay empty here; their accessors test for that before calling.
ImportacaoGravada::ImportacaoGravada(ImportadorAnterior& i)
    : ImportacaoGravada(i, Proprios{nullptr, nullptr, i.TipoDocumentoImportacao, kSemChave, kVazio,
                                    i.vImpostoEntradaAutomatico, kNenhum}) {
    m_categoria = [&i] {
        return i.SeqCategoriaEntrada();
    };
    m_defineCategoria = [&i](core::Chave c) {
        i.SetSeqCategoriaEntrada(c);
    };
    // The memo is read at each call, so lines edited after construction count.
    m_temOrdens = [&i] {
        return TemOrdensListadas(i.Ordens().Memo_OrdemCompra());
    };
    m_valorChaveOrdens = [&i] {
        return EscreveOrdensListadas(kChaveOrdensAnteriores, i.Ordens().Memo_OrdemCompra());
    };
}

} // namespace xml_import
