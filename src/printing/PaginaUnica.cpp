/*
 * Turns query rows into the text of a one-page form, driven by tables of cells that give a column
 * or a fixed text, a place and a format. The work runs from page settings and header to cells,
 * item area and the closing step. Items, observation pieces and leftover payables share one
 * running line and one counter, so the limit is tested after the last of them. The header query
 * needs a client and carrier, which are picked first from the calling list or the stored invoice.
 */
#include "PaginaUnica.h"

#include "NumeracaoNotaPropria.h"
#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/text/Extenso.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

namespace printing {

QString TextoCelula(const db::Query& linha, const Celula& celula) {
    // A fixed cell keeps its text in `campo`, which is no column name, so it must leave before the
    // lookup below.
    if (celula.formato == Formato::Fixo)
        return QString::fromUtf8(celula.campo);
    const db::Field& f = linha.FieldByName(QString::fromUtf8(celula.campo));
    switch (celula.formato) {
    case Formato::Texto:
    case Formato::Fixo:
        return f.AsString();
    case Formato::Corta:
        return Corta(f.AsString(), celula.largura);
    case Formato::SemAcentos:
        return xelpa::TiraAcentos(f.AsString());
    case Formato::CpfCnpj:
        return MascaraCpfCnpj(f.AsString());
    case Formato::NumeroNota:
        return NumeroNota(f.Value());
    case Formato::Simples:
        return NumeroSimples(f);
    case Formato::SePositivo:
        if (f.AsBCD().Sign() <= 0)
            return QString();
        [[fallthrough]];
    case Formato::Mascara: {
        const QString mascara = QString::fromUtf8(celula.mascara);
        return celula.largura > 0 ? MascaraDireita(mascara, f.AsBCD(), celula.largura)
                                  : text::FormatFloat(mascara, f.AsBCD());
    }
    case Formato::TextoDireita:
        return xelpa::AlinhaDireita(f.AsString(), celula.largura);
    case Formato::DataHora:
        return DataHoraTexto(f.Value());
    case Formato::Data:
        // The date takes exactly 10 characters, so this case and Hora split the same text there:
        // "01/08/2026 14:30:00" gives "01/08/2026" here and " 14:30:00", with its leading space,
        // below. Without a time of day Hora is empty.
        return DataHoraTexto(f.Value()).left(10);
    case Formato::Hora:
        return DataHoraTexto(f.Value()).mid(10);
    case Formato::SemNull:
        return f.AsString() == QLatin1String("null") ? QString() : f.AsString();
    case Formato::Taxa:
        // Null is formatted as zero under a mask whose # places show no digit for it, leaving "%"
        // alone, while a real zero prints "0%".
        return xelpa::AlinhaDireita(f.IsNull() ? text::FormatFloat(QStringLiteral("###%"), core::Decimal())
                                               : text::FormatFloat(QStringLiteral("0%"), f.AsBCD()),
                                    celula.largura);
    }
    return QString();
}

void ImprimeCelulas(pageprinter::ImpressoraPaginas& p, const db::Query& linha,
                    std::span<const Celula> celulas, int linhaItem) {
    for (const Celula& c : celulas)
        p.ImpF(c.linha > 0 ? c.linha : linhaItem, c.coluna, TextoCelula(linha, c), c.fontes);
}

void ConfiguraPagina(pageprinter::ImpressoraPaginas& p, const Pagina& pagina) {
    p.FonteTamanhoPadrao = pagina.fonte;
    p.TamanhoQteColunas = pagina.colunas;
    p.TamanhoQteLinhas = pagina.linhas;
    p.TamanhoQteLPP = pagina.lpp;
    // The optional itself is tested, not the flag inside it, so an explicit false is still written
    // to the printer.
    if (pagina.spooler)
        p.UsaGerenciadorImpr = *pagina.spooler;
    if (pagina.preview)
        p.OpcoesPreview.Preview = *pagina.preview;
}

// `linha` comes in as the line above the first item and goes out as the last one used: with 20 and
// three items, they land on 21, 22 and 23, and 23 is returned. Without items it returns unchanged.
// Line and counter keep advancing past the limit, so the final count is the true one.
int ImprimeItens(pageprinter::ImpressoraPaginas& p, db::Query& itens, std::span<const Celula> celulas,
                 int linha, int& contador, int limite) {
    for (itens.First(); !itens.Eof(); itens.Next()) {
        ++linha;
        ++contador;
        // Over the limit nothing more is placed: the print is refused once the lines are counted.
        if (contador <= limite)
            ImprimeCelulas(p, itens, celulas, linha);
    }
    return linha;
}

// Unlike in ImprimeItens, `linha` comes in as the first line to use and goes out as the next free
// one, so calls can be chained. An empty text still takes a line and counts.
int ImprimeLinhasContadas(pageprinter::ImpressoraPaginas& p, const QStringList& textos, int linha, int coluna,
                          int& contador, int limite) {
    for (const QString& texto : textos) {
        ++contador;
        if (contador <= limite)
            p.Imp(linha, coluna, texto);
        ++linha;
    }
    return linha;
}

// With `linhaAntes` 20, three items and one blank line, the items end on 23 and the observations
// start on 23 + 1 + 1 = 25. The blank line takes space but is not counted. The other lines follow
// directly after the last observation.
void ImprimeAreaItens(pageprinter::ImpressoraPaginas& p, db::Query& itens, const QString& observacoes,
                      const QStringList& outrasLinhas, const AreaItens& area) {
    int contador = 0;
    int linha = ImprimeItens(p, itens, area.celulas, area.linhaAntes, contador, area.limite);
    linha =
        ImprimeLinhasContadas(p, PecasObservacao(observacoes, area.tamanhoObservacao, 3),
                              linha + 1 + area.linhasEmBranco, area.colunaObservacao, contador, area.limite);
    ImprimeLinhasContadas(p, outrasLinhas, linha, area.colunaObservacao, contador, area.limite);
    // Only after the three blocks does `contador` hold the full number of lines, so the check
    // cannot move up.
    VerificaLimiteItens(contador, area.limite);
}

std::vector<Titulo> LeTitulos(db::Query& titulos) {
    std::vector<Titulo> out;
    for (titulos.First(); !titulos.Eof(); titulos.Next())
        out.push_back({titulos.FieldByName(QStringLiteral("numero_titulo")).AsString(),
                       titulos.FieldByName(QStringLiteral("data_vencimento")).AsString(),
                       titulos.FieldByName(QStringLiteral("valor")).AsBCD()});
    return out;
}

// Stores a line when the next payable would make it too long. With `largura` 60, the label and
// "4567/5  01/08/2026  650,00" make 42 characters; a second payable of that size would make 70, so
// the first line closes with ";" and the second payable opens the next one without the label.
QStringList TitulosSemLugar(const std::vector<Titulo>& titulos, std::size_t primeiro, int largura) {
    QStringList linhas;
    QString linha = QStringLiteral("DEMAIS TITULOS:");
    bool vazia = true; // no payable on the current line yet
    for (std::size_t i = primeiro; i < titulos.size(); ++i) {
        const Titulo& t = titulos[i];
        const QString texto =
            t.numero + QStringLiteral("  ") + t.vencimento + QStringLiteral("  ") + Dinheiro(t.valor);
        const QString junto = linha + (vazia ? QStringLiteral(" ") : QStringLiteral("; ")) + texto;
        // A payable is never cut: one that does not fit starts the next line.
        if (!vazia && junto.size() > largura) {
            linhas << linha + u';';
            linha = texto;
        } else {
            linha = junto;
        }
        vazia = false;
    }
    // With `primeiro` at or past the end nothing was joined, and the list stays empty instead of
    // holding the bare label.
    if (!vazia)
        linhas << linha;
    return linhas;
}

// Cuts by character count, so a word may run on from one piece to the next. A text of 95
// characters with `tamanho` 40 and four pieces gives 40, 40 and 15; the fourth is empty and is
// left out.
QStringList ValorPorExtenso(const core::Decimal& valor, int tamanho, int pecas) {
    text::TExtenso extenso;
    extenso.Value = valor;
    const QString texto = extenso.Text().toUpper();
    QStringList out;
    for (int i = 0; i < pecas; ++i) {
        const QString peca = texto.mid(i * tamanho, tamanho);
        if (!peca.isEmpty())
            out << xelpa::TiraAcentos(peca);
    }
    return out;
}

// The tag goes in as raw text right after SELECT, with no comma after it, so it must be valid SQL
// in that place. Client and carrier are inner joins: if either is not found there is no row at
// all, whereas a missing operation nature only leaves its description Null. The dates show a time
// of day only when it is not midnight.
QString SqlCabecalhoCliente(const QString& tag) {
    return QStringLiteral(R"(SELECT %1
       NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.CODIGO_EMPRESA, NE.USO_INTERNO,
       CASE WHEN NE.DATA_EMISSAO = DATE_TRUNC('day', NE.DATA_EMISSAO) THEN TO_CHAR(NE.DATA_EMISSAO, 'DD/MM/YYYY')
            ELSE TO_CHAR(NE.DATA_EMISSAO, 'DD/MM/YYYY HH24:MI:SS') END DATA_EMISSAO,
       CASE WHEN NE.DATA_ENTRADA = DATE_TRUNC('day', NE.DATA_ENTRADA) THEN TO_CHAR(NE.DATA_ENTRADA, 'DD/MM/YYYY')
            ELSE TO_CHAR(NE.DATA_ENTRADA, 'DD/MM/YYYY HH24:MI:SS') END DATA_ENTRADA,
       NE.TOTAL_PRODUTOS, NE.VALOR_TOTAL, NE.FRETE, NE.DESCONTOS DESCONTO, NE.DESPESAS_ACESSORIAS,
       NE.OBSERVACOES OBSERVACOES_CORPO, NE.ESPECIE_VOLUMES, NE.PESO_BRUTO, NE.PESO_LIQUIDO,
       (SELECT SUM(I.QUANTIDADE_UND) FROM XELPA_MAT.ITEM_ENTRADA I
         WHERE I.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,
       XELPA_MAT.F_NATUREZA_OPERACAO(NE.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,
       NAT.NOME DESCRICAO_NATUREZA_OPERACAO,
       CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CL.CGC CGC_CLIENTE, CONCAT(CL.ENDERECO, ' ', CL.NUMERO) ENDERECO_CLIENTE,
       CL.BAIRRO BAIRRO_CLIENTE, CL.CIDADE CIDADE_CLIENTE, CL.FONE FONE_CLIENTE,
       CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.INSCRICAO_ESTADUAL END IE_CLIENTE,
       CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.CEP END CEP_CLIENTE,
       CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.UF END UF_CLIENTE,
       XELPA_MAT.F_BASE_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,
       XELPA_MAT.F_VALOR_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_ICMS,
       XELPA_MAT.F_VALOR_IPI(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_IPI,
       COALESCE(T.RAZAO_SOCIAL, 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA,
       T.CGC CGC_TRANSPORTADORA, T.INSCRICAO_ESTADUAL IE_TRANSPORTADORA,
       CONCAT(T.ENDERECO, ' ', T.NUMERO) ENDERECO_TRANSPORTADORA,
       T.BAIRRO BAIRRO_TRANSPORTADORA, T.CIDADE CIDADE_TRANSPORTADORA, T.UF UF_TRANSPORTADORA,
       '2' TIPO_FRETE
  FROM XELPA_MAT.NOTA_ENTRADA NE
  JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = :CODIGO_CLIENTE
  JOIN XELPA_VEN.TRANSPORTADORA T
    ON T.SEQUENCIAL_TRANSPORTADORA = COALESCE(NE.SEQUENCIAL_TRANSPORTADORA, :TRANSPORTADORA)
  LEFT JOIN XELPA_MAT.NATUREZA_OPERACAO NAT
         ON NAT.CODIGO_NATUREZA_OPERACAO = XELPA_MAT.NATUREZA_DEVOLUCAO(NE.SEQUENCIAL_NOTA_ENTRADA)
 WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)")
        .arg(tag);
}

ClienteTransportadora ClienteDaChamada(QObject* dono, core::Chave sequencial) {
    // A missing column, a Null and a blank text all become the default key; AsChave is called only
    // on a text with something in it.
    auto numero = [](const db::Field* f) {
        return f && !f->IsNull() && !f->AsString().trimmed().isEmpty() ? f->AsChave() : core::Chave();
    };
    // The calling list's current row (the register, through the interface it offers the layouts),
    // when it is the invoice of the key: what the pre-print dialog just wrote there.
    auto* chamador = dynamic_cast<ListaEmImpressao*>(dono);
    db::Query* lista = chamador ? chamador->NotaImpressa().Q_Nota_Entrada : nullptr;
    if (lista && lista->Active() && !lista->IsEmpty()) {
        const db::Field* chave = lista->FindField(QStringLiteral("sequencial_nota_entrada"));
        // The list may stand on another invoice, so its row counts only when the keys match. An
        // empty client or carrier in a matching row is returned as 0, without falling back to the
        // stored invoice.
        if (chave && !chave->IsNull() && chave->AsChave() == sequencial)
            return {numero(lista->FindField(QStringLiteral("codigo_cliente"))),
                    numero(lista->FindField(QStringLiteral("sequencial_transportadora")))};
    }
    // Any other caller (the host's export call): the invoice's own client and carrier.
    auto nota = AbreComChave(
        QStringLiteral("SELECT CODIGO_CLIENTE, SEQUENCIAL_TRANSPORTADORA FROM XELPA_MAT.NOTA_ENTRADA"
                       " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
        sequencial);
    if (nota->Eof())
        return {};
    return {numero(nota->FindField(QStringLiteral("CODIGO_CLIENTE"))),
            numero(nota->FindField(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")))};
}

std::unique_ptr<db::Query> AbreCabecalhoCliente(const QString& tag, QObject* dono, core::Chave sequencial) {
    const ClienteTransportadora chamada = ClienteDaChamada(dono, sequencial);
    auto cab = xelpa::AbreConsulta(SqlCabecalhoCliente(tag),
                                   {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()},
                                    {QStringLiteral("CODIGO_CLIENTE"), chamada.cliente.valor()},
                                    {QStringLiteral("TRANSPORTADORA"), chamada.transportadora.valor()}});
    // The inner joins can leave the header empty, so the carrier is checked here. If that check
    // returns, the caller still receives the query, without a row.
    if (cab->Eof())
        VerificaTransportadora(sequencial, chamada.transportadora);
    return cab;
}

void ConcluiImpressao(pageprinter::ImpressoraPaginas& p, DocumentoImpressao& documento,
                      core::Chave sequencial, const QString& tag) {
    p.Novapagina();
    SetupUmaVez(p);
    EntregaEMarca(documento, sequencial, tag);
}

} // namespace printing
