#pragma once
// What the point-of-sale coupon operations share: how a coupon is issued, which connection an
// operation uses, who drives it (for the operation log), the coupon being built and the caller's
// log memo.

#include "platform/core/Chave.h"

#include <QString>
#include <QStringList>

namespace edocs::cupom {

// A coupon issued as NFC-e (model 65), as NF-e of model 55 or as SAT coupon.
enum class TTipoEnvioNFCe { teNFCE = 0, TeNFE = 1, TeCFE = 2 };
// The session database (tcBDE) or the point-of-sale connection of the coupon datasets (tcDBE).
enum class TTipoConexao { tcBDE = 0, tcDBE = 1 };
// Who drives the operations: the point-of-sale front end, the console, the send thread.
enum class TOrigemEnvio_Log { oePDV = 0, oeGerenciadoreDOC = 1, oeThreadEnvio = 2 };

// The manager's path word of the kind ("nfce" for an NFC-e, "nfe" otherwise) and the word the log
// names the document by ("NFCe" or "NFe").
QString SiglaCupom(TTipoEnvioNFCe tipo);
QString NomeCupom(TTipoEnvioNFCe tipo);

// A coupon's or point of sale's key as the front end takes it back (a whole number in a floating
// value; core::Chave::DoNumero turns the front end's number into a key).
inline double ChaveParaFrenteCaixa(core::Chave chave) {
    return double(chave.valor());
}

// The coupon being built: its id, its TX2 lines, key, state and kind.
struct TNFCe {
    core::Chave id_NFCe;
    QStringList NFCe;
    QString chave_acesso;
    QString situacao;
    QString descricao_situacao;
    TTipoEnvioNFCe TipoEnvio = TTipoEnvioNFCe::teNFCE;
};

// The colour of the lines that follow in the memo: black regular, green bold, red bold.
enum class CorFita { Normal, Sucesso, Falha };

// The caller's rich-text log memo.
class Fita {
public:
    virtual ~Fita() = default;
    // The memo's content as the memo saves itself (rich text).
    virtual QString Conteudo() const = 0;
    // A stored rich text with the memo's content appended to it as further text.
    virtual QString AnexaA(const QString& armazenado) const = 0;
    virtual void Linha(const QString& texto) = 0;
    virtual void Cor(CorFita cor) = 0;
};

} // namespace edocs::cupom
