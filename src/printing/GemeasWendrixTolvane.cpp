/*
 * Prints a one-page invoice whose observations keep their own line breaks. Items go first, because
 * the line where they end decides how much room the observations have; both are checked against
 * their limits before any observation line is printed.
 */
#include "GemeasWendrixTolvane.h"

#include "platform/db/Query.h"

#include <QRegularExpression>

namespace printing {

void ImprimeWendrixTolvane(const MapaWendrixTolvane& mapa, QObject* dono, pageprinter::ImpressoraPaginas& p,
                           core::Chave sequencial) {
    const QString tag = QStringLiteral("/*PRG #7653*/");
    auto cab = AbreCabecalhoCliente(tag, dono, sequencial);
    ConfiguraPagina(p, mapa.pagina);
    DocumentoImpressao documento(p);
    if (cab->Eof())
        return;

    ImprimeCelulas(p, *cab, mapa.cabecalho);
    auto itens = AbreComChave(SqlItens(tag, {.classificacaoDoProduto = true}), sequencial);
    int contador = 0;
    int linha = ImprimeItens(p, *itens, mapa.itens, mapa.linhaAntesDosItens, contador, mapa.limiteItens);
    VerificaLimiteItens(contador, mapa.limiteItens);

    const QString observacoes = cab->FieldByName(QStringLiteral("OBSERVACOES_CORPO")).AsString();
    // Splitting an empty text would give one empty line, which would count against the free space.
    // In the pattern "\r\n" stands first, so a Windows line end is one break and not two.
    const QStringList linhas = observacoes.isEmpty()
                                   ? QStringList()
                                   : observacoes.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Lines from the one below the last item up to the line above the totals.
    const int livres = mapa.linhaTotais - 1 - linha;
    VerificaLimiteItens(contador + int(linhas.size()), contador + std::max(livres, 0));
    for (const QString& texto : linhas)
        p.Imp(++linha, mapa.colunaObservacao, texto);

    ImprimeCelulas(p, *cab, mapa.rodape);
    ConcluiImpressao(p, documento, sequencial, tag);
}

} // namespace printing
