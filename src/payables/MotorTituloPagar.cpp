// The engine's datasets, its opening and the defaults of a new payable.

#include "payables/MotorTituloPagar.h"
#include "payables/TituloPagarComum.h"

#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "payables/PortaEditorNota.h"
#include "platform/core/Decimal.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/db/UnitOfWork.h"

namespace payables {

using detail::campo;
using detail::usuarioDaEspecie;
using xelpa::AbreConsulta;
using xelpa::UsuarioAtual;

namespace {

// Every optional block of the query.
const QStringList& todosOsBlocos() {
    // Built once, at the first call: CRITERIO-00 to CRITERIO-13, padded to two digits, and nine
    // lettered blocks, 23 names in all. A block added to the query must be added here too, or an
    // opening would not switch it off and it could stay active from the one before.
    static const QStringList blocos = [] {
        QStringList b;
        for (int i = 0; i <= 13; ++i)
            b << QStringLiteral("CRITERIO-%1").arg(i, 2, 10, QLatin1Char('0'));
        for (const char* n : {"A", "B", "C", "D", "E", "U", "U2", "R", "F"})
            b << QStringLiteral("CRITERIO-") + QLatin1String(n);
        return b;
    }();
    return blocos;
}

// The amounts a new payable starts with at 0.
const char* const kZerados[] = {
    "VALOR",           "VALOR_PAGO",  "VALOR_LIQUIDO",  "DESPESAS",    "ABATIMENTO",
    "DESCONTO",        "MULTA",       "MORA_DIARIA",    "JUROS_MULTA", "JUROS_MORA",
    "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO", "VALOR_FECHAMENTO_CAMBIO"};

// The amounts shown as ",0.00" and the rates as ",0.0000".
const char* const kValores[] = {"VALOR",
                                "VALOR_TITULO",
                                "VALOR_PAGO",
                                "VALOR_LIQUIDO",
                                "DESPESAS",
                                "ABATIMENTO",
                                "DESCONTO",
                                "MULTA",
                                "MORA_DIARIA",
                                "JUROS_MULTA",
                                "JUROS_MORA",
                                "DESCONTO_DIARIO",
                                "VALOR_JUROS",
                                "VALOR_CARTEIRA",
                                "TAXA_BOLETO",
                                "VALOR_ATUALIZADO",
                                "VALOR_ATUALIZADO_DOLAR",
                                "VALOR_TOTAL",
                                "VALOR_LIQUIDO_DOLAR"};
const char* const kTaxas[] = {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"};

} // namespace

// Creates the title query and the parameter query under m_dono, so both go with the engine, and
// ties the dataset's events to the engine's rules. comTela decides how a refusal leaves: as a
// message box or as an exception that carries its text (see recusa).
MotorTituloPagar::MotorTituloPagar(bool comTela)
    : m_dono(std::make_unique<QObject>())
    , m_comTela(comTela) {
    Q_TituloPagar =
        xelpa::CriaConsulta(m_dono.get(), QStringLiteral("Q_TituloPagar"), SqlTituloPagar(),
                            SqlInsereTituloPagar(), SqlAlteraTituloPagar(), SqlExcluiTituloPagar());
    Upd_TituloPagar = Q_TituloPagar->UpdateObject();
    // Keeps the text as created, before an opening switches its blocks.
    sql_titulo_pagar = Q_TituloPagar->SQL().Text();
    // The list's search values are Null until the list sets them.
    db::Params& parametros = Q_TituloPagar->GetParams();
    for (int i = 0; i < parametros.Count(); ++i)
        parametros[i].SetValue(QVariant());
    Q_BloqueiaAlteracaoTitulo = new db::Query(m_dono.get());
    Q_BloqueiaAlteracaoTitulo->setObjectName(QStringLiteral("Q_BloqueiaAlteracaoTitulo"));
    Q_BloqueiaAlteracaoTitulo->SQL().SetText(QStringLiteral(
        "SELECT ALTERA_TITULO_PAGAR FROM XELPA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

    db::Query& q = *Q_TituloPagar;
    // The handlers capture the engine itself, which holds because the query doesn't outlive it.
    // From here on the rules run for whoever calls Open, Insert, Edit, Post or Delete on the
    // dataset, also a form that does so directly.
    q.BeforeOpen += [this](db::DataSet&) {
        Q_TituloPagarBeforeOpen();
    };
    q.AfterOpen += [this](db::DataSet&) {
        Q_TituloPagarAfterOpen();
    };
    q.AfterInsert += [this](db::DataSet&) {
        Q_TituloPagarAfterInsert();
    };
    q.AfterEdit += [this](db::DataSet&) {
        Q_TituloPagarAfterEdit();
    };
    q.BeforePost += [this](db::DataSet&) {
        Q_TituloPagarBeforePost();
    };
    q.AfterPost += [this](db::DataSet&) {
        Q_TituloPagarAfterPost();
    };
    q.BeforeDelete += [this](db::DataSet&) {
        Q_TituloPagarBeforeDelete();
    };

    // Opened with the session's company as it is at construction; a later change of company
    // doesn't reach this query by itself.
    Q_BloqueiaAlteracaoTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        .SetAsChave(xelpa::ChaveEmpresaAtual());
    Q_BloqueiaAlteracaoTitulo->Open();
}

MotorTituloPagar::~MotorTituloPagar() = default;

// Only writes the filter into the parameters; which SQL blocks take part is decided in the
// BeforeOpen handler, which reads the same parameters back. The flags travel as 'S' or 'N',
// retornoPagFor as 1 or 0, and the handler must read them in the same form.
void MotorTituloPagar::AbreTitulos(const FiltroTitulos& filtro) {
    db::Query& q = *Q_TituloPagar;
    q.Close();
    q.ParamByName(QStringLiteral("CHAVE")).SetAsChave(filtro.chave);
    q.ParamByName(QStringLiteral("EMPRESA")).SetAsChave(filtro.empresa);
    q.ParamByName(QStringLiteral("ABERTO"))
        .SetAsString(filtro.aberto ? QStringLiteral("S") : QStringLiteral("N"));
    q.ParamByName(QStringLiteral("LIQUIDADO"))
        .SetAsString(filtro.liquidado ? QStringLiteral("S") : QStringLiteral("N"));
    q.ParamByName(QStringLiteral("VENCIDO"))
        .SetAsString(filtro.vencido ? QStringLiteral("S") : QStringLiteral("N"));
    q.ParamByName(QStringLiteral("RETORNO_PAGFOR")).SetAsFloat(filtro.retornoPagFor ? 1 : 0);
    q.Open();
}

void MotorTituloPagar::AbreTitulo(core::Chave chave) {
    // Only the key is set and the other members keep their defaults, so filters of an earlier
    // opening are overwritten rather than kept.
    FiltroTitulos f;
    f.chave = chave;
    AbreTitulos(f);
}

// Rebuilds the filter from the parameters, fits the SQL blocks to it and puts the values back. It
// runs at every opening, so a plain Close and Open repeats the last filter.
void MotorTituloPagar::Q_TituloPagarBeforeOpen() {
    db::Query& q = *Q_TituloPagar;
    // Switching a block rebuilds the parameter list: the values are carried over.
    const db::Params valores = q.GetParams();
    // A parameter that is absent or Null gives an empty QVariant, which the conversions below turn
    // into key 0 and false flags. That is the state right after construction, when all values are
    // Null.
    auto valor = [&valores](const char* nome) -> QVariant {
        const db::Param* p = valores.FindParam(QLatin1String(nome));
        return p ? p->AsVariant() : QVariant();
    };
    FiltroTitulos filtro;
    filtro.chave = core::Chave(valor("CHAVE").toLongLong());
    filtro.empresa = core::Chave(valor("EMPRESA").toLongLong());
    filtro.aberto = valor("ABERTO").toString() == QLatin1String("S");
    filtro.liquidado = valor("LIQUIDADO").toString() == QLatin1String("S");
    filtro.vencido = valor("VENCIDO").toString() == QLatin1String("S");
    filtro.retornoPagFor = valor("RETORNO_PAGFOR").toDouble() == 1;

    // All blocks go off before the chosen ones go on, otherwise a criterion of the previous
    // opening would still narrow this one.
    xelpa::AtivaBlocosSQL(q, todosOsBlocos(), false);
    // CRITERIO-U2 takes part in every opening, the others by condition. For example, a filter with
    // just key 500, opened by a user limited to their own titles, switches on U2, U, 01 and
    // whatever BlocosDeSituacao adds.
    QStringList ligados{QStringLiteral("CRITERIO-U2")};
    if (SomenteTitulosDoUsuario())
        ligados << QStringLiteral("CRITERIO-U");
    if (filtro.empresa.valida())
        ligados << QStringLiteral("CRITERIO-E");
    if (filtro.retornoPagFor)
        ligados << QStringLiteral("CRITERIO-R");
    if (filtro.chave)
        ligados << QStringLiteral("CRITERIO-01");
    ligados << BlocosDeSituacao(filtro);
    xelpa::AtivaBlocosSQL(q, ligados, true);

    // Values are matched by name and not by position, since the rebuilt list may differ in length
    // or order. A value whose name no longer occurs is skipped.
    for (int i = 0; i < valores.Count(); ++i)
        if (db::Param* p = q.GetParams().FindParam(valores[i].Name()))
            *p = valores[i];
    // HOJE and USUARIO are set after the carry-over, which would otherwise bring back those of the
    // last opening. HOJE is the server's date at midnight: 14:35 on the server's clock gives 00:00
    // of the same day.
    q.ParamByName(QStringLiteral("HOJE"))
        .SetAsDateTime(QDateTime(xelpa::DataHoraServidor().date(), QTime(0, 0)));
    q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuarioDaEspecie());
    // The optional search step comes last, when blocks and values are settled, so nothing here
    // overwrites what it changes.
    if (passoDaPesquisa)
        passoDaPesquisa(q);
}

void MotorTituloPagar::Q_TituloPagarAfterOpen() {
    db::Query& q = *Q_TituloPagar;
    // The formats touch the shown text alone: an amount of 10.125 is shown with two decimals, but
    // the field keeps its value.
    for (const char* nome : kValores)
        campo(q, nome).DisplayFormat = QStringLiteral(",0.00");
    for (const char* nome : kTaxas)
        campo(q, nome).DisplayFormat = QStringLiteral(",0.0000");
}

bool MotorTituloPagar::SomenteTitulosDoUsuario() {
    const QVariant v =
        xelpa::BuscaCampo(QStringLiteral("XELPA_RH.FUNCIONARIO"), QStringLiteral("VISUALIZAR_TITULO_PAGAR"),
                          QStringLiteral("USERNAME"), {}, UsuarioAtual().trimmed());
    // Only a number other than 0 lifts the restriction. A Null answer counts as 0, so a user
    // without the setting is held to their own titles.
    return v.isNull() || v.toInt() == 0;
}

// Fills a new title in layers: key, companies, fixed values, species and currency, and then the
// invoice's values over them when one is open. The key is drawn from the sequence at once, so an
// insert that is given up leaves a gap in the numbering.
void MotorTituloPagar::Q_TituloPagarAfterInsert() {
    db::Query& q = *Q_TituloPagar;
    campo(q, "SEQUENCIAL_TITULO_PAGAR")
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_TITULO_PAGAR")));

    // The session's company is read once: the title's company when the list names none, and the one
    // whose parameters give the local company.
    const core::Chave empresaSessao = xelpa::ChaveEmpresaAtual();
    const core::Chave daLista = empresaDaLista ? empresaDaLista() : core::Chave();
    const core::Chave empresa = daLista.valida() ? daLista : empresaSessao;
    campo(q, "CODIGO_EMPRESA").SetAsChave(empresa);
    campo(q, "RAZAO_SOCIAL_EMPRESA")
        .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                    QStringLiteral("CODIGO_EMPRESA"), {}, empresa.valor()));

    // The local company comes from the parameters of the session's company, not of the title's.
    // With session company 1, list company 3 and a parameter of company 1 that names 5, the title
    // gets CODIGO_EMPRESA 3 and CODIGO_EMPRESA_LOCAL 5; with a Null parameter the local company
    // would be 1.
    const QVariant local = xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.PARAMETROS"),
                                             QStringLiteral("CODIGO_EMPRESA_LOCAL_TIT_PAGAR"),
                                             QStringLiteral("CODIGO_EMPRESA"), {}, empresaSessao.valor());
    const core::Chave empresaLocal = local.isNull() ? empresaSessao : core::Chave(local.toLongLong());
    campo(q, "CODIGO_EMPRESA_LOCAL").SetAsChave(empresaLocal);
    campo(q, "RAZAO_SOCIAL_LOCAL")
        .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                    QStringLiteral("CODIGO_EMPRESA"), {}, empresaLocal.valor()));

    campo(q, "CODIGO_USUARIO").SetAsInteger(xelpa::CodigoUsuarioAtual());
    campo(q, "ORIGEM").SetAsString(QStringLiteral("D"));
    campo(q, "USUARIO_CRIACAO").SetAsString(UsuarioAtual());
    campo(q, "MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("00"));
    for (const char* nome : kZerados)
        campo(q, nome).SetAsBCD(core::Decimal());
    campo(q, "TIPO_DESCONTO").SetAsString(QStringLiteral("P"));
    campo(q, "DESC_TIPO_DESCONTO").SetAsString(QStringLiteral("%"));

    // The species: 'DUP', else 'TIT', else any the user may use; none gives 0 and no code.
    auto especie = AbreConsulta(
        QStringLiteral(
            "SELECT E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO\n"
            "  FROM XELPA_FIN.ESPECIE_TITULO E\n"
            " WHERE E.SEQUENCIAL_ESPECIE_TITULO = XELPA_FIN_PKG_TITULO_PAGAR.ESPECIE_PADRAO(:USUARIO)"),
        {{QStringLiteral("USUARIO"), usuarioDaEspecie()}});
    // The default species is chosen in the database by ESPECIE_PADRAO for this user. Without one,
    // only the key and the code are written and the description is left as it was.
    if (especie->IsEmpty()) {
        campo(q, "SEQUENCIAL_ESPECIE_TITULO").SetAsChave(core::Chave());
        campo(q, "CODIGO_ESPECIE").SetAsString({});
    } else {
        campo(q, "SEQUENCIAL_ESPECIE_TITULO").SetValue(campo(*especie, "SEQUENCIAL_ESPECIE_TITULO").Value());
        campo(q, "CODIGO_ESPECIE").SetValue(campo(*especie, "CODIGO_ESPECIE").Value());
        campo(q, "DESCRICAO_ESPECIE_TITULO").SetValue(campo(*especie, "DESCRICAO").Value());
    }

    // The currency of the payable's company.
    auto indice =
        AbreConsulta(QStringLiteral("SELECT E.CODIGO_INDICE, I.DESCRICAO\n"
                                    "  FROM XELPA_FIS.EMPRESA E\n"
                                    "  LEFT JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = E.CODIGO_INDICE\n"
                                    " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                     {{QStringLiteral("CODIGO_EMPRESA"), empresa.valor()}});
    // Because of the LEFT JOIN, a company whose currency has no INDICE row still gives a row, with
    // a Null description. Only an unknown company leaves both fields untouched.
    if (!indice->IsEmpty()) {
        campo(q, "CODIGO_INDICE").SetValue(campo(*indice, "CODIGO_INDICE").Value());
        campo(q, "DESCRICAO_INDICE").SetValue(campo(*indice, "DESCRICAO").Value());
    }
    for (const char* nome : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
        campo(q, nome).DisplayFormat = campo(q, "VALOR").DisplayFormat.Text();

    // Must follow the general defaults, because it replaces some of them: ORIGEM goes from 'D' to
    // 'M' and VALOR from 0 to the invoice's total. Without an open invoice the pointer is null and
    // the general defaults stand.
    if (db::DataSet* nota = CabecalhoNotaAberta())
        defaultsDaNota(*nota);

    // Comes after the invoice's defaults and uses this computer's date, whereas the opening takes
    // HOJE from the server.
    campo(q, "DATA_EMISSAO").SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// A new payable of the invoice the invoice editor is editing.
void MotorTituloPagar::defaultsDaNota(db::DataSet& nota) {
    db::Query& q = *Q_TituloPagar;
    campo(q, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo(nota, "SEQUENCIAL_NOTA_ENTRADA").Value());
    campo(q, "CODIGO_EMPRESA").SetValue(campo(nota, "CODIGO_EMPRESA").Value());
    if (!campo(nota, "CODIGO_FORNECEDOR").IsNull())
        campo(q, "CODIGO_FORNECEDOR").SetValue(campo(nota, "CODIGO_FORNECEDOR").Value());
    else // a client party: shown, never written
        campo(q, "CODIGO_CLIENTE").SetValue(campo(nota, "CODIGO_CLIENTE").Value());
    campo(q, "ORIGEM").SetAsString(QStringLiteral("M"));
    campo(q, "VALOR").SetAsBCD(campo(nota, "VALOR_TOTAL").AsBCD());
    campo(q, "NUMERO_TITULO").SetAsString(campo(nota, "NOTA_ENTRADA").AsString());
    // The bank's number passes through an integer and so loses leading zeros: an invoice number
    // held as the text 000123 stays so in NUMERO_TITULO and becomes 123 here.
    campo(q, "NUMERO_TITULO_BANCO").SetAsString(QString::number(campo(nota, "NOTA_ENTRADA").AsLargeInt()));

    // The species of the entry category, else the company's default, else the document's.
    auto especie = AbreConsulta(
        QStringLiteral(
            "SELECT E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO, 1 AS ORDEM\n"
            "  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
            "  JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO\n"
            " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA\n"
            "UNION ALL\n"
            "SELECT E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO, 2\n"
            "  FROM XELPA_MAT.PARAMETRO_MATERIAIS P\n"
            "  JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = "
            "P.SEQUENCIAL_ESPECIE_DEFAULT\n"
            " WHERE P.CODIGO_EMPRESA = :EMPRESA\n"
            " ORDER BY 4 LIMIT 1"),
        {{QStringLiteral("CATEGORIA"), campo(nota, "SEQUENCIAL_CATEGORIA_ENTRADA").Value()},
         {QStringLiteral("EMPRESA"), campo(nota, "CODIGO_EMPRESA").Value()}});
    // At most one row comes back, the one with the lowest ORDEM. If the category names species 7
    // and the company's default is 3, the rows are 7 with order 1 and 3 with order 2, and 7 wins.
    // The inner joins drop a source without a species, so the next one takes its place.
    if (!especie->IsEmpty()) {
        campo(q, "SEQUENCIAL_ESPECIE_TITULO").SetValue(campo(*especie, "SEQUENCIAL_ESPECIE_TITULO").Value());
        campo(q, "CODIGO_ESPECIE").SetValue(campo(*especie, "CODIGO_ESPECIE").Value());
        campo(q, "DESCRICAO_ESPECIE_TITULO").SetValue(campo(*especie, "DESCRICAO").Value());
    } else {
        const QVariant chave = xelpa::BuscaCampo(
            QStringLiteral("XELPA_FIN.ESPECIE_TITULO"), QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"),
            QStringLiteral("CODIGO_ESPECIE"), {}, campo(nota, "ESPECIE").Value());
        // When the document's ESPECIE matches no species code either, the species from the general
        // defaults stays.
        if (!chave.isNull())
            campo(q, "SEQUENCIAL_ESPECIE_TITULO").SetValue(chave);
    }
    campo(q, "RAZAO_SOCIAL_FORNECEDOR")
        .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                                    QStringLiteral("CODIGO_FORNECEDOR"), {},
                                    campo(q, "CODIGO_FORNECEDOR").Value()));
}

// The row in the dataset may be older than the one stored, so entering edit mode reads the
// approval state and the due date again. The editor's origins are applied before that, hence also
// when the stored row is no longer found.
void MotorTituloPagar::Q_TituloPagarAfterEdit() {
    db::Query& q = *Q_TituloPagar;
    campo(q, "VALOR_LIQUIDO").DisplayFormat = QStringLiteral("##,###,##0.00");
    aplicaOrigens();
    // The approval state and the due date as stored now.
    auto atual = AbreConsulta(
        QStringLiteral("SELECT T.SITUACAO_APROVACAO, T.DATA_VENCIMENTO,\n"
                       "       CASE T.SITUACAO_APROVACAO WHEN 'N' THEN 'Pendente' WHEN 'V' THEN 'Vistado'\n"
                       "            WHEN 'A' THEN 'Aprovado' WHEN 'R' THEN 'Não Aprovado' END AS SITUACAO\n"
                       "  FROM XELPA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
        {{QStringLiteral("CHAVE"), campo(q, "SEQUENCIAL_TITULO_PAGAR").Value()}});
    // Without a stored row the values already in the dataset stay and the edit goes on.
    if (atual->IsEmpty())
        return;
    campo(q, "SITUACAO_APROVACAO").SetValue(campo(*atual, "SITUACAO_APROVACAO").Value());
    // An approval code other than N, V, A or R matches no branch of the CASE and gives a Null
    // text.
    campo(q, "SITUACAO").SetValue(campo(*atual, "SITUACAO").Value());
    // Written only when it differs, so that an unchanged date causes no write to the field.
    if (campo(q, "DATA_VENCIMENTO").Value() != campo(*atual, "DATA_VENCIMENTO").Value())
        campo(q, "DATA_VENCIMENTO").SetValue(campo(*atual, "DATA_VENCIMENTO").Value());
}

void MotorTituloPagar::aplicaOrigens() {
    // The members of editor are callbacks that may be unset; they are tested before use, so the
    // engine also works without an editor.
    if (editor.aplicaOrigens)
        editor.aplicaOrigens(campo(*Q_TituloPagar, "ORIGEM").AsString());
}

void MotorTituloPagar::Q_TituloPagarAfterPost() {
    db::Query& q = *Q_TituloPagar;
    if (editor.geraCustoTituloPagar)
        editor.geraCustoTituloPagar();
    // Companies are blocked only when the setting is exactly 1; a missing setting converts to 0
    // and blocks nothing. The title must also have a company, and the editor must have supplied
    // the callback.
    if (xelpa::BuscaConfig(QStringLiteral("UTILIZA_REPLICACAO_DADOS")).toInt() == 1 &&
        !campo(q, "CODIGO_EMPRESA").IsNull() && editor.bloqueiaEmpresa)
        editor.bloqueiaEmpresa();
    aplicaOrigens();
}

// Refuses the running operation and doesn't return to its caller, so code after a call to it can
// count on the rule having held. Without a screen the exception carries text, type and field name,
// and the caller decides how to show them.
void MotorTituloPagar::recusa(const QString& texto, ui::MsgDlgType tipo, const QString& foco) {
    if (!m_comTela)
        throw RecusaTitulo(texto, tipo, foco);
    // Everything is captured by value, the editor's focus callback included, so the message
    // depends neither on the arguments nor on the engine should it run after this method has left.
    // The focus moves before the box opens.
    db::Tell([texto, tipo, foco, focaNoEditor = editor.foca] {
        if (!foco.isEmpty() && focaNoEditor)
            focaNoEditor(foco);
        ui::MessageDlg(texto, tipo, ui::mbOK);
    });
    // Ends the operation without a second message, as the text has already been handed to
    // db::Tell.
    core::Abort();
}

void MotorTituloPagar::GravaTitulo() {
    // Apply and Commit belong to one unit: if Apply throws, Commit is not reached and the title is
    // not committed.
    db::UnitOfWork unit(*Q_TituloPagar);
    unit.Apply(*Q_TituloPagar);
    unit.Commit();
}

void MotorTituloPagar::ExcluiTitulo() {
    // The unit begins before Delete, so that what the BeforeDelete handler does falls within it.
    // If that handler refuses, its exception leaves before Apply and Commit.
    db::UnitOfWork unit(*Q_TituloPagar);
    Q_TituloPagar->Delete();
    unit.Apply(*Q_TituloPagar);
    unit.Commit();
}

} // namespace payables
