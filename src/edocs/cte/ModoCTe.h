#pragma once
// How the console reads the manager's CT-e replies about the service and the mode, without a
// screen: the status reply's labels and mode, the configuration reply's mode at opening, the mode
// word of a change, an expired certificate, and how the failure panel shows its text.

#include <QString>

namespace edocs::cte {

// One status reply (markers "AMBIENTE=", "MODOATUAL=", "SCAN=", "NORMAL=", "[Estatística]" in this
// order), each label with its "|" and ";" as blanks, trimmed.
struct StatusCTe {
    QString ambiente;
    QString sitScan;
    QString sitSefaz;
    // The selector's position of the mode in force ("Normal" 0, "FSDA" 1, "SVCRS" 2, "SVCSP" 3); -1
    // leaves the selector as it is.
    int posicao = -1;
};
StatusCTe LeStatusCTe(const QString& retorno);

// The mode at opening, from the configuration reply (cte/modo?getconfig): "CONTINGENCIA" when it
// holds ModoOperacao=FSDA (any case), then also the environment ("Homologação" for "2" after
// "AMBIENTE=", else "Produção"); otherwise "NORMAL" and no environment.
struct ModoCTe {
    QString modo;
    QString ambiente;
    bool contingencia() const { return modo == u"CONTINGENCIA"; }
};
ModoCTe LeModoCTe(const QString& retorno);

// The manager's word of a selector description: every "-" removed, trimmed ("FS-DA" FSDA).
QString ModoManagerCTe(const QString& descricao);

// "Atenção! " and the 43 characters of the reply from "CERTIFICADO VENCIDO EM" (found in any
// case); empty when the reply reports no expired certificate.
QString CertificadoVencido(const QString& retorno);

// A failure text longer than 99 characters is shown as it is, small and left-aligned; a shorter
// one after two line breaks, large, bold and centred.
struct TextoFalha {
    QString texto;
    bool destacado = false;
};
TextoFalha FormataFalhaComunicacao(const QString& texto);

} // namespace edocs::cte
