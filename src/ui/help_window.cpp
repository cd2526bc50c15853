#include "ui/help_window.h"

#include "calc/plan.h"
#include "common/program_info.h"
#include "qttext/utf8_text.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ui {

using qttext::FromUtf8;

QString HelpText() {
    return QStringLiteral(
               "<h2>%1</h2>"
               "<p>Il piano di restituzione di un prestito a tasso fisso rimborsato a rate "
               "costanti. Il pannello in alto calcola rate che scadono alla <b>fine</b> di ogni "
               "periodo, quello in basso rate che scadono all'<b>inizio</b>.</p>"
               "<h3>Le caselle</h3>"
               "<ul>"
               "<li><b>Importo</b>: la somma prestata.</li>"
               "<li><b>Tasso</b>: il tasso annuo nominale, in percentuale.</li>"
               "<li><b>Anni</b>: la durata del prestito.</li>"
               "<li><b>Rata</b>: la rata di ogni periodo; <b>Al mese</b>: il suo equivalente "
               "mensile; <b>Totale</b>: quanto si restituisce in tutto; <b>Interessi</b>: il "
               "totale degli interessi. Queste caselle si leggono e si copiano, non si "
               "scrivono.</li>"
               "<li>La <b>griglia</b> mostra ogni rata: il numero, la quota interessi, la quota "
               "capitale, il capitale restituito fin l&igrave; e quello ancora da "
               "restituire.</li>"
               "</ul>"
               "<p>I numeri si scrivono con il <b>punto</b> come separatore decimale (per "
               "esempio 4.5); i risultati usano il separatore delle impostazioni "
               "internazionali. Cambiare un dato cancella i risultati del suo pannello fino al "
               "calcolo successivo.</p>"
               "<h3>I pulsanti</h3>"
               "<ul>"
               "<li><b>Semestrale</b>, <b>Annuale</b>, <b>Mensile</b>: calcolano il piano con "
               "rate ogni sei mesi, ogni anno o ogni mese. Con il mouse fermo su un pulsante "
               "se ne legge la descrizione per esteso.</li>"
               "<li>La <b>stampante</b> stampa il piano del pannello, in pagine di al pi&ugrave; "
               "sessanta rate. Il suo menu (tasto destro, Maiusc+F10 o il tasto Menu) offre "
               "anche <b>Anteprima di stampa</b> e <b>Salva come PDF</b>. Un pannello senza "
               "piano (prima di un calcolo, o dopo aver cambiato un dato) non ha nulla da "
               "stampare.</li>"
               "<li>L'<b>anteprima</b> mostra le pagine come saranno stampate: la sua barra "
               "stampa, imposta la pagina, ingrandisce e riduce (Ctrl++ e Ctrl+-) e sfoglia le "
               "pagine; <b>Inizio</b> e <b>Fine</b> portano alla prima e all'ultima.</li>"
               "</ul>"
               "<h3>La griglia</h3>"
               "<ul>"
               "<li>Si selezionano celle, rate intere (un clic sul numero della rata; Maiusc "
               "o Ctrl per estendere) o tutto (<b>Ctrl+A</b>); <b>Ctrl+C</b> le copia, pronte "
               "da incollare in un foglio di calcolo.</li>"
               "<li>Con la tastiera: <b>Tab</b> porta nella griglia, sulla prima rata in vista "
               "se l'ultima cella scritta non si vede. Le frecce, <b>Pag&nbsp;Su</b> e "
               "<b>Pag&nbsp;Gi&ugrave;</b> spostano la cella corrente, incorniciata; "
               "<b>Inizio</b> e <b>Fine</b> vanno al primo e all'ultimo importo della rata, "
               "<b>Ctrl+Inizio</b> e <b>Ctrl+Fine</b> alla prima e all'ultima rata. Con "
               "<b>Maiusc</b> la selezione si estende.</li>"
               "<li>Il suo menu (tasto destro, Maiusc+F10 o il tasto Menu) offre <b>Copia</b> "
               "ed <b>Esporta piano</b>, in un file Excel (.xlsx) o CSV.</li>"
               "<li>Il PDF e l'esportazione propongono lo stesso nome, fatto dal piano (per "
               "esempio &laquo;Piano 100000 al 5% in 20 anni, rate mensili a fine "
               "periodo&raquo;), nella cartella usata l'ultima volta, altrimenti in "
               "Documenti.</li>"
               "<li>Ingrandendo la finestra, le griglie si allungano e mostrano pi&ugrave; "
               "rate.</li>"
               "</ul>"
               "<h3>Simulazioni</h3>"
               "<p>La finestra <b>Simulazioni</b> calcola il piano come lo scrive una banca, "
               "partendo dai dati di un pannello. Si apre in tre modi: con <b>F6</b> (i dati "
               "del pannello in cui si trova il cursore), con la voce <b>Simulazioni&hellip;</b> "
               "del menu della griglia o della stampante, o con il pulsante <b>Simula&hellip;</b> "
               "accanto alla casella Rata di ciascun pannello.</p>"
               "<ul>"
               "<li>Oltre a importo, tasso e anni prende la <b>frequenza</b> (semestrale, "
               "annuale, mensile, trimestrale), il <b>pagamento</b> a fine o a inizio periodo, la "
               "<b>prima scadenza</b> (facoltativa: aggiunge al piano la colonna Scadenza), le "
               "<b>spese iniziali</b> (istruttoria, perizia, imposta sostitutiva) e le <b>spese "
               "per rata</b> (incasso, assicurazione), ciascuna in un solo importo.</li>"
               "<li>Gli <b>anticipi</b>: un importo e la rata con cui si paga; <b>Aggiungi</b> "
               "(o Invio) lo mette in elenco, <b>Rimuovi</b> toglie quello scelto. Dopo un "
               "anticipo si sceglie <b>riduci la rata</b> o <b>riduci la durata</b>. Un "
               "anticipo oltre il capitale da restituire, o su una rata fuori dal piano, "
               "&egrave; rifiutato e la finestra dice perch&eacute;.</li>"
               "<li>Mostra rata, equivalente mensile, totale, interessi, <b>TAE</b>, "
               "<b>TAEG</b> (con le spese), la rata dopo gli anticipi, gli interessi "
               "risparmiati, il numero di rate e l'ultima scadenza. Il piano si ricalcola "
               "mentre si scrive.</li>"
               "<li>Il piano ha la stessa stampa, anteprima, PDF, copia ed esportazione "
               "della griglia dei pannelli; il piano stampato riporta scadenze, spese, anticipi, "
               "TAE e TAEG.</li>"
               "<li>La pagina <b>Confronto</b> mostra la rata (o gli interessi, il totale, il "
               "TAEG) dello stesso prestito a tassi e durate vicini, con la cella del piano "
               "evidenziata; gli elenchi di tassi e durate si possono modificare.</li>"
               "<li>La pagina <b>Grafico</b> disegna interessi e capitale di ogni rata e il "
               "capitale da restituire; <b>Salva grafico&hellip;</b> lo scrive in PNG o SVG, "
               "<b>Copia</b> lo mette negli appunti. Con la casella <b>Con il grafico</b> "
               "(Alt+L) la stampa aggiunge il grafico su una pagina propria.</li>"
               "</ul>"
               "<h3>I tasti</h3>"
               "<ul>"
               "<li><b>Invio</b> in una casella passa alla successiva: importo, tasso, anni e "
               "poi il pulsante Semestrale, che un altro Invio preme.</li>"
               "<li><b>Tab</b> e <b>Maiusc+Tab</b> passano da un controllo all'altro.</li>"
               "<li><b>Alt</b> con la lettera sottolineata preme un pulsante: S, A, M nel "
               "pannello in alto; E, N, I in quello in basso.</li>"
               "<li><b>Ctrl+P</b> stampa il piano del pannello in cui si trova il cursore.</li>"
               "<li><b>F6</b> apre la finestra Simulazioni con i dati del pannello in cui si "
               "trova il cursore.</li>"
               "<li><b>F1</b> apre questa guida; <b>Esc</b> la chiude.</li>"
               "</ul>"
               "<h3>I limiti</h3>"
               "<p>Un piano ha al pi&ugrave; %2 rate: per esempio 2730 anni con rate mensili. "
               "Se un pulsante non pu&ograve; mostrare un piano (nessuna rata, oltre %2 rate, "
               "un tasso del -100&nbsp;% a periodo o meno), la casella Rata dice perch&eacute;, "
               "in grigio.</p>"
               "<p>Lo stesso piano si ottiene senza finestra dalla riga di comando: "
               "<code>pianorate --help</code> elenca le opzioni.</p>"
               "<hr>"
               "<p>%1 versione %3, di Officina Piano Rate, %4.<br>"
               "Distribuito con licenza MIT (Expat): si pu&ograve; usare, copiare, modificare "
               "e distribuire liberamente, senza alcuna garanzia.</p>")
        .arg(FromUtf8(loan::kProgramName))
        .arg(loan::kMaxInstalments)
        .arg(QStringLiteral(PIANORATE_VERSION), FromUtf8(loan::kWebAddress));
}

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent) {
    // The window's own font, which the start-up scaled, before the guide takes its size.
    if (parent != nullptr) {
        setFont(parent->font());
    }
    setWindowTitle(QStringLiteral("Guida di ") + FromUtf8(loan::kProgramName));
    auto *text = new QTextBrowser(this);
    text->setHtml(HelpText());
    text->setAccessibleName(windowTitle());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // Wide enough for the guide's lines at the window's own font.
    resize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 36);
}

} // namespace ui
