/*
 * Turns a slip's code into the values of the modality row's columns, driven by a bank's field map
 * and without touching a database. The cut first finds how far the map reaches and refuses a
 * shorter code, then walks the map once, and each piece looks up what its column already holds.
 * Number columns stay exact decimals between pieces and become text again only to take more
 * digits. Refusals are thrown, so a caller gets the whole list or none of it.
 */
#include "banking/codbar/CorteCodBar.h"

#include "banking/codbar/CodBarFEBRABAN.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <optional>

namespace codbar {

namespace {

const QString kValorDocumento = QStringLiteral("VALOR_DOCUMENTO");

// The end position is inclusive: a field at position 20 with 10 characters is reported as 20 to
// 29.
[[noreturn]] void RecusaNumero(const CampoMapa& campo, const QString& texto) {
    throw CodigoRecusado(QStringLiteral("Atenção! O campo %1 recebe do código de barras o texto \"%2\" "
                                        "(posições %3 a %4), que não é um número.")
                             .arg(campo.nomeCampo, texto)
                             .arg(campo.posicao)
                             .arg(campo.posicao + campo.tamanho - 1));
}

} // namespace

int PosicaoMaxima(const std::vector<CampoMapa>& mapa) {
    int maxima = 0;
    for (const CampoMapa& c : mapa)
        maxima = std::max(maxima, c.posicao + c.tamanho - 1);
    return maxima;
}

QString TextoZeroCerquilha(const core::Decimal& valor) {
    return valor.Round(2, core::RoundingMode::HalfAwayFromZero).Normalized().ToString();
}

std::vector<ValorCorte> CortaCodigo(const QString& codigo, const std::vector<CampoMapa>& mapa,
                                    const std::function<bool(const QString& nomeCampo)>& numerico) {
    const int maxima = PosicaoMaxima(mapa);
    if (codigo.size() < maxima)
        throw CodigoRecusado(
            QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a "
                           "parametrização desse banco!\nExistem campos parametrizados que vão até a posição "
                           "%1 e o código de barras informado possui apenas %2 posições.")
                .arg(maxima)
                .arg(codigo.size()));

    std::vector<ValorCorte> valores;
    for (const CampoMapa& campo : mapa) {
        // The map counts from 1 and mid() from 0, hence the minus 1.
        const QString pedaco = codigo.mid(campo.posicao - 1, campo.tamanho);
        auto atual = std::find_if(valores.begin(), valores.end(), [&](const ValorCorte& v) {
            return v.nomeCampo.compare(campo.nomeCampo, Qt::CaseInsensitive) == 0;
        });
        // Inserting can move the vector's elements, so the iterator is taken again from insert().
        // The null value marks the column as still waiting for its first piece.
        if (atual == valores.end())
            atual = valores.insert(valores.end(), ValorCorte{campo.nomeCampo, QVariant()});
        const bool ehNumero = numerico(campo.nomeCampo);
        const bool vazio = atual->valor.isNull() || atual->valor.toString().isEmpty();
        QString texto;
        if (vazio && campo.nomeCampo.compare(kValorDocumento, Qt::CaseInsensitive) == 0) {
            const std::optional<core::Decimal> v = ValorCentavos(pedaco);
            if (!v)
                RecusaNumero(campo, pedaco);
            atual->valor = QVariant::fromValue(*v);
            continue;
        }
        // A number column joins digits, it does not add: "0012" followed by "34" goes 12, then
        // "1234", then 1234.
        if (vazio)
            texto = pedaco;
        else if (ehNumero)
            texto = TextoZeroCerquilha(atual->valor.value<core::Decimal>()) + pedaco;
        else
            texto = atual->valor.toString() + pedaco;
        // Text columns stop here and keep their leading zeros. An empty piece of a number column
        // stops here too and never reaches the conversion.
        if (!ehNumero || texto.isEmpty()) {
            // An empty text leaves the column empty, as writing it would.
            atual->valor = texto.isEmpty() ? QVariant() : QVariant(texto);
            continue;
        }
        bool ok = false;
        const core::Decimal v = text::StrToDecimalBR(texto, &ok);
        if (!ok)
            RecusaNumero(campo, texto);
        atual->valor = QVariant::fromValue(v);
    }
    return valores;
}

} // namespace codbar
