/*
 * Builds the text of a batch of MDF-e manifests and records their progress in the database.
 * montarLoteMDFe takes one batch number, then for each manifest stores the emission form, marks it
 * as processing and calls gerarMDFe, whose lines it joins to the batch. gerarMDFe checks the
 * access key, writes the header and runs a fixed list of block functions that append to one shared
 * TextoTX2. Some tag queries also take 0 or 1 switches, worked out from the validity date of a
 * technical note. Updates go through one helper that commits each in its own unit of work.
 */
#include "edocs/tx2/MontaMDFe.h"

#include "edocs/tx2/ConsultasMDFe.h"
#include "edocs/tx2/MontaNFe.h"

#include "platform/core/Exception.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <memory>

namespace edocs::tx2 {

namespace {

const QString kIdMDFe = QStringLiteral("ID_MDFE");
// Serves as both the answer for a manifest that does not exist and the limit a real date must
// exceed, so a missing manifest always reads as not in force. Changing it affects both uses.
const QDateTime kSemVigencia(QDate(2021, 1, 1), QTime(0, 0));

// The switch of a note as the queries bind it: 1 in force, 0 not.
int chave(db::Connection& conexao, const QString& nota, const QString& versao, const TMDFe& mdfe,
          const ContextoMDFe& contexto) {
    return notaTecnicaVigenteMDFe(conexao, nota, versao, mdfe.id_mdfe, contexto.ambiente) ? 1 : 0;
}

// A tag query of the manifest, with its other parameters bound by `liga`.
std::unique_ptr<db::Query> abre(db::Connection& conexao, const QString& sql, const TMDFe& mdfe,
                                const std::function<void(db::Query&)>& liga = {}) {
    auto q = std::make_unique<db::Query>(nullptr, &conexao);
    q->SQL().SetText(sql);
    q->ParamByName(kIdMDFe).SetAsChave(mdfe.id_mdfe);
    if (liga)
        liga(*q);
    q->Open();
    return q;
}

// One block per row of the query, between "incluir" + grupo and "salvar" + grupo (the group's
// name in the case given for both).
int blocos(TextoTX2& lista, const QString& incluir, const QString& salvar, const QString& grupo,
           db::Query& q) {
    return lista.Blocos(incluir + grupo, salvar + grupo, q);
}
int blocos(TextoTX2& lista, const QString& grupo, db::Query& q) {
    return blocos(lista, QStringLiteral("incluir"), QStringLiteral("salvar"), grupo, q);
}
// Only the prefixes are supplied in capitals here; the group name must already come in capitals,
// as in INCLUIRINFCIOT.
int blocosMaiusculos(TextoTX2& lista, const QString& grupo, db::Query& q) {
    return blocos(lista, QStringLiteral("INCLUIR"), QStringLiteral("SALVAR"), grupo, q);
}

// One block per row whose inner blocks (written by `dentro`, given the row's column that links
// them) stand between the row's tag lines and its closing line.
void comDentro(TextoTX2& lista, const QString& grupo, db::Query& q, const QString& coluna,
               const std::function<void(const db::Field&)>& dentro) {
    for (q.First(); !q.Eof(); q.Next()) {
        lista.Linha(QStringLiteral("incluir") + grupo);
        lista.Tags(q);
        dentro(q.FieldByName(coluna));
        lista.Linha(QStringLiteral("salvar") + grupo);
    }
}

// Binds the municipality next to the manifest's key, so a query can restrict its documents to the
// unloading municipality being written.
void documentos(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio,
                const QString& sql, const QString& grupo) {
    auto q = abre(conexao, sql, mdfe, [municipio](db::Query& c) {
        c.ParamByName(QStringLiteral("MUNICIPIO")).SetAsInteger(municipio);
    });
    blocos(lista, grupo, *q);
}

// Commit is reached only when binding and execution both succeed; an exception from either goes on
// to the caller, which decides whether to translate or swallow it.
void executa(db::Connection& conexao, const QString& sql, const std::function<void(db::Query&)>& liga) {
    db::UnitOfWork unidade(conexao);
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(sql);
    liga(q);
    q.ExecSQL();
    unidade.Commit();
}

} // namespace

qint64 proximoLoteMDFe(db::Connection& conexao) {
    db::Query q(nullptr, &conexao);
    // A PostgreSQL sequence value is not given back on rollback, so gaps in the batch numbers are
    // normal. The select has no FROM and thus yields exactly one row, which makes an empty check
    // needless.
    q.SQL().SetText(QStringLiteral("SELECT nextval('xelpa_fis.sq_mdfe_numero_lote') NUMERO"));
    q.Open();
    return q.FieldByName(QStringLiteral("NUMERO")).AsLargeInt();
}

TFormaEmissao formaEmissaoMDFe(bool contingencia) {
    TFormaEmissao forma;
    // The value 2 is also tested inside the UPDATE of setarFormaEmissaoMDFe; the two must stay in
    // step.
    forma.codigo = contingencia ? 2 : 1;
    forma.descricao = contingencia ? QStringLiteral("CONTINGENCIA") : QStringLiteral("NORMAL");
    return forma;
}

void setarFormaEmissaoMDFe(db::Connection& conexao, TMDFe& mdfe, const TFormaEmissao& forma,
                           const QString& motivo) {
    // Set before the update, so the manifest carries the new description even when storing the
    // form raises.
    mdfe.descricaoFormaEmissao = forma.descricao;
    try {
        // The CASE expressions have no ELSE, so any form other than 2 sets both contingency
        // columns to Null: with form 1 a reason passed in is bound but not stored, and one left
        // from an earlier contingency is cleared. localtimestamp(0) is the server's time in whole
        // seconds.
        executa(conexao, QStringLiteral(R"(
UPDATE XELPA_FIS.MDFE
   SET FORMA_EMISSAO = :FORMA,
       CONTINGENCIA_DATA = CASE WHEN :FORMA = 2 THEN localtimestamp(0) END,
       CONTINGENCIA_JUSTIFICATIVA = CASE WHEN :FORMA = 2 THEN CAST(:MOTIVO AS varchar) END
 WHERE ID_MDFE = :ID_MDFE)"),
                [&](db::Query& q) {
                    q.ParamByName(QStringLiteral("FORMA")).SetAsInteger(forma.codigo);
                    q.ParamByName(QStringLiteral("MOTIVO")).SetAsString(motivo);
                    q.ParamByName(kIdMDFe).SetAsChave(mdfe.id_mdfe);
                });
    } catch (const db::DatabaseError& e) {
        // Turns the database error into core::Exception, so the caller gets the failed step
        // together with the server's message. Exceptions of other types pass through unchanged.
        throw core::Exception(QStringLiteral("Problemas ao setar a forma de Emissão do MDFe! ") +
                              e.Message());
    }
}

void setarSituacaoMDFeProcessamento(db::Connection& conexao, core::Chave id_mdfe) {
    try {
        // session_user is the login that opened the connection and, unlike current_user, is not
        // changed by SET ROLE; it is stored trimmed and in capitals.
        executa(conexao,
                QStringLiteral("UPDATE XELPA_FIS.MDFE SET SITUACAO_MDFE = 'P', "
                               "USUARIO_TRANSMISSAO = upper(trim(session_user)) WHERE ID_MDFE = :ID_MDFE"),
                [&](db::Query& q) { q.ParamByName(kIdMDFe).SetAsChave(id_mdfe); });
    } catch (const db::DatabaseError& e) {
        throw core::Exception(QStringLiteral("Problemas ao setar a MDFe em processamento\r") + e.Message());
    }
}

void gravarTX2MDFe(db::Connection& conexao, const TMDFe& mdfe) {
    try {
        // Only DatabaseError is swallowed below; anything else still reaches the caller. The
        // update has a unit of work of its own, apart from those that stored the form and the
        // state.
        executa(conexao,
                QStringLiteral("UPDATE XELPA_FIS.MDFE SET ARQUIVO_TX2 = :TX2 WHERE ID_MDFE = :ID_MDFE"),
                [&](db::Query& q) {
                    q.ParamByName(QStringLiteral("TX2")).SetAsString(TextoDasLinhas(mdfe.MDFe));
                    q.ParamByName(kIdMDFe).SetAsChave(mdfe.id_mdfe);
                });
    } catch (const db::DatabaseError&) {
        // The stored copy is a convenience: the send goes on with the text it has.
    }
}

bool dadosVigenciaMDFe(db::Connection& conexao, core::Chave id_mdfe, qint64& codigo_empresa,
                       QString& modelo) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(
        QStringLiteral("SELECT M.CODIGO_EMPRESA, coalesce(M.MODELO_CODIGO_DOCUMENTO, '58') MODELO "
                       "FROM XELPA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE"));
    q.ParamByName(kIdMDFe).SetAsChave(id_mdfe);
    q.Open();
    // On false both output arguments keep the values they came with, so the caller must test the
    // result before using them.
    if (q.IsEmpty())
        return false;
    codigo_empresa = q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsLargeInt();
    modelo = q.FieldByName(QStringLiteral("MODELO")).AsString();
    return true;
}

QDateTime dataVigenciaNotaTecnicaMDFe(db::Connection& conexao, const QString& nota, const QString& versao,
                                      core::Chave id_mdfe, const QString& ambiente) {
    qint64 empresa = 0;
    QString modelo;
    // Without a manifest there is no company or model to look the note up by, so the limit date is
    // returned instead of an error.
    if (!dadosVigenciaMDFe(conexao, id_mdfe, empresa, modelo))
        return kSemVigencia;
    return vigenciaNotaTecnica(conexao, nota, empresa, modelo, versao, LetraAmbiente(ambiente));
}

bool notaTecnicaVigenteMDFe(db::Connection& conexao, const QString& nota, const QString& versao,
                            core::Chave id_mdfe, const QString& ambiente) {
    const QDateTime vigencia = dataVigenciaNotaTecnicaMDFe(conexao, nota, versao, id_mdfe, ambiente);
    // An invalid date counts as not in force, and the server's clock is read only if the first two
    // tests hold. A note valid from 01/04/2022 00:00 is off at 23:59 on 31/03 and on from
    // midnight; one dated exactly 01/01/2021 00:00 stays off because the comparison is strict.
    return vigencia.isValid() && vigencia > kSemVigencia && vigencia <= HoraDoServidor(conexao);
}

bool vigenciaNT2021001MDFe(db::Connection& conexao, core::Chave id_mdfe, const QString& ambiente) {
    // The same note and version "1.01" are passed by gerarRodo, gerarDisp and gerarInfPag; a new
    // version has to be changed in all four places.
    return notaTecnicaVigenteMDFe(conexao, kNT2021001, QStringLiteral("1.01"), id_mdfe, ambiente);
}

// The context is unused here and in several other blocks, but the parameter must stay: gerarMDFe
// calls them through one function pointer type.
void gerarInfMunCarrega(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    // The temporary query lives until the end of the full statement, so it is still open while
    // blocos reads it. Storing a reference to it for later use would leave that reference
    // dangling.
    blocos(lista, QStringLiteral("infMunCarrega"), *abre(conexao, SqlTagsMDFeMunicipioCarregamento(), mdfe));
}

void gerarInfPercurso(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    blocos(lista, QStringLiteral("infPercurso"), *abre(conexao, SqlTagsMDFePercurso(), mdfe));
}

void gerarInfMunDescarga(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    // This outer query stays open while the four document queries run for its current row. For
    // municipalities A and B the text holds A's opening line, tags, documents and closing line,
    // and only then B's.
    auto municipios = abre(conexao, SqlTagsMunicipioDescarga(), mdfe);
    comDentro(lista, QStringLiteral("infMunDescarga"), *municipios, QStringLiteral("CODIGO_MUNICIPIO"),
              [&](const db::Field& campo) {
                  // Read once per row and passed on as a number, as all four document groups are
                  // filtered by the same code.
                  const qint64 municipio = campo.AsLargeInt();
                  gerarInfCTe(lista, conexao, mdfe, municipio);
                  gerarInfCT(lista, conexao, mdfe, municipio);
                  gerarInfNFe(lista, conexao, mdfe, municipio);
                  gerarInfNF(lista, conexao, mdfe, municipio);
              });
}

// This and the next three take a municipality instead of the context, so they do not fit
// gerarMDFe's list of blocks. They belong inside an open infMunDescarga block; called elsewhere,
// they would put documents outside any municipality.
void gerarInfCTe(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio) {
    documentos(lista, conexao, mdfe, municipio, SqlTagsMDFeCTe(), QStringLiteral("infCTe"));
}

void gerarInfCT(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio) {
    documentos(lista, conexao, mdfe, municipio, SqlTagsMDFeCT(), QStringLiteral("infCT"));
}

void gerarInfNFe(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio) {
    documentos(lista, conexao, mdfe, municipio, SqlTagsMDFeNFe(), QStringLiteral("infNFe"));
}

void gerarInfNF(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio) {
    documentos(lista, conexao, mdfe, municipio, SqlTagsMDFeNF(), QStringLiteral("infNF"));
}

void gerarLacres(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    blocos(lista, QStringLiteral("lacres"), *abre(conexao, SqlTagsMDFeLacre(), mdfe));
}

void gerarRodo(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto) {
    // Worked out before the tag query is opened, since the SQL takes the switch as a parameter
    // that must be bound by then.
    const int nt = chave(conexao, kNT2021001, QStringLiteral("1.01"), mdfe, contexto);
    blocos(lista, QStringLiteral("Rodo"),
           *abre(conexao, SqlTagsMDFeModalRodoviario(), mdfe,
                 [nt](db::Query& q) { q.ParamByName(QStringLiteral("NT_2021_001")).SetAsInteger(nt); }));
}

void gerarInfCIOT(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    blocosMaiusculos(lista, QStringLiteral("INFCIOT"), *abre(conexao, SqlTagsMDFeCiotRodoviario(), mdfe));
}

void gerarCondutor(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    blocos(lista, QStringLiteral("condutor"), *abre(conexao, SqlTagsMDFeCondutor(), mdfe));
}

void gerarVeicReboque(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    blocos(lista, QStringLiteral("veicReboque"), *abre(conexao, SqlTagsMDFeReboque(), mdfe));
}

void gerarDisp(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto) {
    const int nt = chave(conexao, kNT2021001, QStringLiteral("1.01"), mdfe, contexto);
    blocos(lista, QStringLiteral("disp"), *abre(conexao, SqlTagsMDFeValePedagio(), mdfe, [nt](db::Query& q) {
               q.ParamByName(QStringLiteral("NT_2021_001")).SetAsInteger(nt);
           }));
}

void gerarInfContratante(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe,
                         const ContextoMDFe& contexto) {
    // This block depends on a different note from gerarRodo and gerarDisp: 2022.001 in version
    // 1.00.
    const int nt = chave(conexao, kNT2022001, QStringLiteral("1.00"), mdfe, contexto);
    blocosMaiusculos(lista, QStringLiteral("INFCONTRATANTE"),
                     *abre(conexao, SqlTagsMDFeContratante(), mdfe, [nt](db::Query& q) {
                         q.ParamByName(QStringLiteral("NT_2022_001")).SetAsInteger(nt);
                     }));
}

void gerarSeg(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    auto seguros = abre(conexao, SqlTagsMDFeSeguro(), mdfe);
    // ID_MDFE_SEGURO links the two levels: the key of the current insurance row is bound in the
    // endorsement query, in addition to the manifest's key that abre binds. An insurance without
    // endorsements simply closes after its own tags.
    comDentro(lista, QStringLiteral("seg"), *seguros, QStringLiteral("ID_MDFE_SEGURO"),
              [&](const db::Field& campo) {
                  const core::Chave seguro = campo.AsChave();
                  auto averbacoes = abre(conexao, SqlTagsMDFeAverbacao(), mdfe, [seguro](db::Query& q) {
                      q.ParamByName(QStringLiteral("ID_MDFE_SEGURO")).SetAsChave(seguro);
                  });
                  blocosMaiusculos(lista, QStringLiteral("NAVER"), *averbacoes);
              });
}

void gerarInfPag(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto) {
    // The three notes are independent: each has its own version and validity date, so any mix of 0
    // and 1 can reach the query. Each value must go to the parameter of its own note.
    const int nt1 = chave(conexao, kNT2021001, QStringLiteral("1.01"), mdfe, contexto);
    const int nt2 = chave(conexao, kNT2021002, QStringLiteral("1.02"), mdfe, contexto);
    const int nt3 = chave(conexao, kNT2022001, QStringLiteral("1.00"), mdfe, contexto);
    blocos(lista, QStringLiteral("infPag"), *abre(conexao, SqlTagsMDFeInfPag(), mdfe, [=](db::Query& q) {
               q.ParamByName(QStringLiteral("NT_2021_001")).SetAsInteger(nt1);
               q.ParamByName(QStringLiteral("NT_2021_002")).SetAsInteger(nt2);
               q.ParamByName(QStringLiteral("NT_2022_001")).SetAsInteger(nt3);
           }));
}

void gerarComp(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    blocos(lista, QStringLiteral("Comp"), *abre(conexao, SqlTagsMDFeComp(), mdfe));
}

void gerarInfPrazo(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe&) {
    blocos(lista, QStringLiteral("infPrazo"), *abre(conexao, SqlTagsMDFeInfPrazo(), mdfe));
}

void gerarMDFe(TMDFe& mdfe, qint64 lote, db::Connection& conexao, const ContextoMDFe& contexto) {
    // Cleared first, so a build that raises leaves no lines of an earlier one in the manifest.
    mdfe.MDFe.clear();
    TextoTX2 lista;

    // The CSRT comes from the database's own routine (only when the company sends the hash) and
    // goes nowhere but into the digest.
    QString hash;
    {
        db::Query q(nullptr, &conexao);
        q.SQL().SetText(
            QStringLiteral("SELECT xelpa_nfe.csrt_resp_tecnico(M.CODIGO_EMPRESA) CSRT, M.CHAVE_ACESSO "
                           "FROM XELPA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE"));
        q.ParamByName(kIdMDFe).SetAsChave(mdfe.id_mdfe);
        q.Open();
        if (!q.IsEmpty() && !q.FieldByName(QStringLiteral("CSRT")).IsNull())
            hash = HashCSRT(q.FieldByName(QStringLiteral("CSRT")).AsString(),
                            q.FieldByName(QStringLiteral("CHAVE_ACESSO")).AsString());
    }

    auto cabecalho = abre(conexao, SqlTagsMDFe(), mdfe, [&hash](db::Query& q) {
        q.ParamByName(QStringLiteral("HASHCSRT")).SetAsString(hash);
    });
    const QString id =
        cabecalho->IsEmpty() ? QString() : cabecalho->FieldByName(QStringLiteral("id_3")).AsString();
    // The prefix "MDFe" is four characters, so the key is the 44 from position 4 to 47. An id
    // without that exact prefix, case included, gives an empty key and so the same exception as an
    // empty header query. This happens before the first line is written.
    mdfe.chave_acesso = id.startsWith(u"MDFe") ? id.mid(4, 44) : QString();
    if (mdfe.chave_acesso.trimmed().isEmpty())
        throw core::Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));

    lista.Linha(QStringLiteral("incluirenviMDFe"));
    lista.Linha(QStringLiteral("idLote=") + QString::number(lote));
    lista.Linha(QStringLiteral("versao=3.00"));
    // The header's tags stand between the batch lines and the closing line, so batch data and
    // manifest header share one block. That block is closed before the others start; they follow
    // it and are not nested in it.
    lista.Tags(*cabecalho);
    lista.Linha(QStringLiteral("salvarenviMDFe"));

    using Bloco = void (*)(TextoTX2&, db::Connection&, const TMDFe&, const ContextoMDFe&);
    // The list order is the order of the blocks in the text. A new block needs exactly the
    // signature of Bloco and its proper place here, for instance infPag ahead of its Comp and
    // infPrazo.
    for (Bloco bloco : {gerarInfMunCarrega, gerarInfPercurso, gerarInfMunDescarga, gerarLacres, gerarRodo,
                        gerarInfCIOT, gerarCondutor, gerarVeicReboque, gerarDisp, gerarInfContratante,
                        gerarSeg, gerarInfPag, gerarComp, gerarInfPrazo})
        bloco(lista, conexao, mdfe, contexto);
    cabecalho->Close();

    // The lines must be in the manifest before the store, which takes them from mdfe.MDFe. A
    // failed store leaves them there for the batch.
    mdfe.MDFe = lista.Linhas();
    gravarTX2MDFe(conexao, mdfe);
}

QStringList montarLoteMDFe(db::Connection& conexao, std::vector<TMDFe>& mdfes, const ContextoMDFe& contexto) {
    // Checked before anything else, so a refused batch uses up no number and changes no manifest.
    // Without the callback, or with any answer other than "1" after trimming, the batch goes on.
    if (contexto.numeracaoAutomatica && contexto.numeracaoAutomatica().trimmed() == u"1")
        throw core::Exception(
            QStringLiteral("Atenção! Operação não permitida!\r    O ducumento MDF-e está com "
                           "numeração\r      automática ativa no ManagerEdoc."));
    // Taken once, ahead of the loop: with number 57 and two manifests, both blocks carry
    // idLote=57, while "Formato=tx2" appears a single time at the top. An empty list still takes a
    // number and returns just that first line.
    const qint64 lote = proximoLoteMDFe(conexao);
    QStringList linhas{QStringLiteral("Formato=tx2")};
    const TFormaEmissao forma = formaEmissaoMDFe(contexto.contingencia);
    // Iterates by reference, since the caller finds each manifest's lines, key and form
    // description in its own vector afterwards.
    for (TMDFe& mdfe : mdfes) {
        // The reason is asked for again for every manifest, also outside contingency, where the
        // update does not store it.
        const QString motivo = contexto.motivoContingencia ? contexto.motivoContingencia() : QString();
        // Form and state are stored before the build, so the tag queries run on a row that is
        // already updated. An exception from any of the three steps ends the loop, and the
        // remaining manifests are not touched.
        setarFormaEmissaoMDFe(conexao, mdfe, forma, motivo);
        setarSituacaoMDFeProcessamento(conexao, mdfe.id_mdfe);
        gerarMDFe(mdfe, lote, conexao, contexto);
        linhas.append(mdfe.MDFe);
    }
    return linhas;
}

} // namespace edocs::tx2
