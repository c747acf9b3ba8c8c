#pragma once
// The homologation check of a slip being printed. While a bank certifies the slips of a
// collection account and type, every print records a snapshot of the account's slip settings;
// once certified, every print compares the settings with that snapshot and lists each one that
// changed. Headless: the slip issue run hands in the rows it prints from and an asker for its two
// messages.

#include "banking/boleto/ConteudoBoleto.h"

#include <QStringList>

#include <memory>

namespace xelpa {
class Perguntador;
}
namespace db {
class DataSet;
class Query;
} // namespace db
namespace report {
class Report;
}

namespace boleto {

// What a snapshot is made of: the current row of the slip print query (Q_Impressao_Boleto_Laser),
// the financial parameters (Q_ParametrosFinanceiro), the sales parameters (Q_Parametros) and three
// texts of the run (V_ObservacaoBoleto, V_PostoAgencia, V_DadosAgenciaBoleto: six values joined by
// "|").
struct FonteHomologacao {
    Valores laser;
    Valores parametrosFinanceiros;
    Valores parametros;
    QString observacao;
    QString postoAgencia;
    QString dadosAgencia;
};

// The labels of the snapshot's 58 positions, as the divergences report them.
const QStringList& RotulosHomologacao();

// The snapshot in clear (MontarChaveHomologacao): 53 values joined by "|", the agency data's six
// among them.
QString MontarChaveHomologacao(const FonteHomologacao& fonte);

// One divergence: the setting's label, its recorded and its current text.
struct DivergenciaHomologacao {
    QString campo, antigo, novo;
    bool operator==(const DivergenciaHomologacao&) const = default;
};

// The settings that differ between the recorded and the current snapshot (CompararCamposHomologacao):
// position by position within both lists; lists of different lengths give the one divergence
// "ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE" with each list's length less one.
std::vector<DivergenciaHomologacao> CompararCamposHomologacao(const QStringList& gravada,
                                                              const QStringList& atual);

// The check of the title being printed (ValidarHomologacaoBoleto): the session's earlier
// divergences are deleted; an account without a homologation row is not checked; one being
// certified gets the scrambled snapshot and a history row in one unit of work, and the warning
// "ATENÇÃO! Conta Corrente em Homologação!"; a certified one gets its divergences listed. Nothing
// for a print without a current row (`temLinha` false). Database errors reach the caller.
void ValidarHomologacaoBoleto(const FonteHomologacao& fonte, bool temLinha, xelpa::Perguntador& perguntador);

// The session's last check found divergences.
bool ExisteDivergenciaHomologacao();

// The divergences of the session's last check with their account's descriptions
// (Q_DivergenciaHomologacaoBoleto), by setting.
std::unique_ptr<db::Query> AbreDivergenciasHomologacao();
// Their report (TF_Rel_DivergenciaHomologacao); the dataset outlives it.
std::unique_ptr<report::Report> CriaRelatorioDivergenciaHomologacao(db::DataSet& divergencias);
// The report of the session's last check in the preview.
void Pr_ImprimeDivergenciaHomologacao();

} // namespace boleto
