#pragma once
// The RPS text (TX2) of a service invoice: one document's lines in the general layout or, for a
// company of the one municipality with a template of its own, in that template, and the header of
// a batch. The layout is chosen by the company's city compared without regard to case or blanks
// around it, the same way in the code and in the tag queries.

#include "platform/core/Chave.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
}

namespace edocs::tx2 {

// The city whose municipal template the RPS follows.
inline const QString kCidadeModeloMunicipal = QStringLiteral("LUNDERBY");
bool UsaModeloMunicipal(const QString& cidade);

// "formato=tx2", "padrao=TecnoNFSe" (general layout only), "nomecidade=" + the city as stored.
QStringList CabecalhoLoteNFSe(const QString& cidade);

// The printer line's printer for the user's preference: none without a preference or with the
// flag 0, none with the flag 1 and the console's first entry ("Impressora Padrão eDoc") chosen.
QString impressoraNFSeDaPreferencia(bool temPreferencia, int utilizaImpressaoEdoc, const QString& impressora,
                                    bool primeiraEntradaEscolhida);

// What the console hands the builder.
struct ContextoNFSe {
    QString cidade;     // the company's city as stored
    QString impressora; // the printer line's printer; a null string: no printer line
};

// The printing data of the invoice from its receivable titles and its client: "NumeroFatura=",
// "|ValorTotalLiquido=", "|DataVencimentoFatura=" (the due date, or "Parcelado" for several),
// "|PrestacaoServ=xxxxx", "|ValorExtenso=", "|EndCobranca="; Null without a title.
QVariant DadosImpressaoNFSe(db::Connection& conexao, core::Chave id_nota);

// One document's lines (INCLUIRRPS ... SALVARRPS and, in the municipal template, its instalment
// and service blocks, then the e-mail lines), stored in the invoice's ARQUIVO_TX2 (a failed store
// is ignored).
QStringList gerarNFSe(db::Connection& conexao, core::Chave id_nota, const ContextoNFSe& contexto);

} // namespace edocs::tx2
