// The JSON of the registration and print requests, built from the titles dataset through the maps.

#include "banking/boleto/ConteudoBoleto.h"
#include "banking/boleto/FMXUtils.h"
#include "banking/boleto/PlugBoletoInterno.h"
#include "banking/boleto/RegistroBoleto.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace boleto {

using nlohmann::ordered_json;

namespace {

// The dataset is closed first because Open on one that is already open would keep its old rows. An
// empty result and an absent OBSERVACAO_BOLETO field both give an empty text.
QString TextoDaObservacao(db::DataSet& observacao) {
    observacao.Close();
    observacao.Open();
    if (observacao.IsEmpty())
        return {};
    const db::Field* f = observacao.FindField(QStringLiteral("OBSERVACAO_BOLETO"));
    return f ? f->AsString() : QString();
}

} // namespace

// Empty lines are dropped here, so the caller numbers the messages without gaps. A text of blanks
// alone yields no message.
QStringList MensagensBoleto(const QString& observacao) {
    QStringList mensagens;
    if (observacao.trimmed().isEmpty())
        return mensagens;
    for (const QString& linha : LinhasInstrucao(observacao, {}))
        if (!linha.isEmpty())
            mensagens << TFMXUtils::RemoveAcento(linha);
    return mensagens;
}

// Moves the cursor of the titles from first to last and leaves it at the end; no titles give an
// empty array, not null.
ordered_json MontarJsonBoletos(db::DataSet& titulos, const MapaCampos& mapa, db::DataSet& observacao) {
    ordered_json boletos = ordered_json::array();
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        ordered_json boleto = ObjetoDoMapa(titulos, mapa, true);
        const QStringList mensagens =
            MensagensBoleto(ObservacaoComTags(TextoDaObservacao(observacao), titulos));
        // The number starts at 1 and is padded to two digits: i = 0 writes TituloMensagem01, i = 9
        // writes TituloMensagem10.
        for (qsizetype i = 0; i < mensagens.size(); ++i)
            boleto[QStringLiteral("TituloMensagem%1").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString()] =
                mensagens.at(i).toStdString();
        boletos.push_back(std::move(boleto));
    }
    return boletos;
}

// Unlike MontarJsonBoletos it does not move the cursor: the mapped fields are read from the titles
// dataset as it stands.
ordered_json MontarJsonImpressao(const db::DataSet& titulos, const MapaCampos& mapa, const QStringList& ids) {
    ordered_json pedido = ObjetoDoMapa(titulos, mapa, false);
    ordered_json lista = ordered_json::array();
    for (const QString& id : ids)
        lista.push_back(id.toStdString());
    pedido["Boletos"] = std::move(lista);
    return pedido;
}

} // namespace boleto
