<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TWCleanupOperation</name>
    <message>
        <source>Moving files to the Trash...</source>
        <translation>Dateien werden in den Papierkorb verschoben …</translation>
    </message>
    <message>
        <source>Replacing files with links...</source>
        <translation>Dateien werden durch Verknüpfungen ersetzt …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Moving files...</source>
        <translation>Dateien werden verschoben …</translation>
    </message>
</context>
<context>
    <name>TWFilesTableModel</name>
    <message>
        <source>Trash</source>
        <translation>Papierkorb</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>Änderungsdatum</translation>
    </message>
    <message>
        <source>Date Created</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Endung</translation>
    </message>
    <message>
        <source>Creator</source>
        <translation>Ersteller</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>identical</source>
        <translation>identisch</translation>
    </message>
    <message>
        <source>first</source>
        <translation>erstes</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Abmessungen</translation>
    </message>
    <message>
        <source>Similarity</source>
        <translation>Ähnlichkeit</translation>
    </message>
    <message>
        <source>In the Trash; it was at %1</source>
        <translation>Im Papierkorb; vorher unter %1</translation>
    </message>
</context>
<context>
    <name>TWFolderListEditor</name>
    <message>
        <source>Type a folder&apos;s path, then Return</source>
        <translation>Pfad eines Ordners eingeben, dann Eingabetaste</translation>
    </message>
</context>
<context>
    <name>TWFolderPanel</name>
    <message>
        <source>Choose Folders to Search</source>
        <translation>Zu durchsuchende Ordner auswählen</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>TWGroupsTableModel</name>
    <message>
        <source>%1 like &apos;%2&apos; (%3)</source>
        <translation>%1 wie „%2“ (%3)</translation>
    </message>
    <message>
        <source>Duplicate groups</source>
        <translation>Gruppen von Duplikaten</translation>
    </message>
    <message>
        <source>Keeping one copy would free %1.</source>
        <translation>Eine Kopie zu behalten gäbe %1 frei.</translation>
    </message>
</context>
<context>
    <name>TWKeepRuleDialog</name>
    <message>
        <source>Newest (latest modification date)</source>
        <translation>Neueste (spätestes Änderungsdatum)</translation>
    </message>
    <message>
        <source>Oldest (earliest modification date)</source>
        <translation>Älteste (frühestes Änderungsdatum)</translation>
    </message>
    <message>
        <source>Largest</source>
        <translation>Größte</translation>
    </message>
    <message>
        <source>Smallest</source>
        <translation>Kleinste</translation>
    </message>
    <message>
        <source>Shortest path</source>
        <translation>Kürzester Pfad</translation>
    </message>
    <message>
        <source>Longest path</source>
        <translation>Längster Pfad</translation>
    </message>
    <message>
        <source>In the first folder searched</source>
        <translation>Im zuerst durchsuchten Ordner</translation>
    </message>
    <message>
        <source>Path matches the pattern below</source>
        <translation>Pfad passt zum Muster unten</translation>
    </message>
    <message>
        <source>Select by Rule</source>
        <translation>Nach Regel auswählen</translation>
    </message>
    <message>
        <source>In each selected group, one file is kept: the one the checked rules prefer, asked from the top (a rule lower down only breaks a tie). Every other file is selected. Files in reference folders are always kept and never selected.</source>
        <translation>In jeder ausgewählten Gruppe wird eine Datei behalten: die, die die angekreuzten Regeln vorziehen, von oben nach unten befragt (eine Regel weiter unten entscheidet nur bei Gleichstand). Alle anderen Dateien werden ausgewählt. Dateien in Referenzordnern werden immer behalten und nie ausgewählt.</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Pattern:</source>
        <translation>&amp;Muster:</translation>
    </message>
    <message>
        <source>A shell pattern matched against the whole path: * and ? also match a slash, [abc] matches one of the letters.</source>
        <translation>Ein Shell-Muster, das mit dem ganzen Pfad verglichen wird: * und ? passen auch auf einen Schrägstrich, [abc] passt auf einen der Buchstaben.</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Most pixels (of similar pictures)</source>
        <translation>Die meisten Pixel (bei ähnlichen Bildern)</translation>
    </message>
</context>
<context>
    <name>TWKindIconProvider</name>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
</context>
<context>
    <name>TWLinkCommand</name>
    <message numerus="yes">
        <source>The selection holds %n file(s) in reference folders. Files in reference folders are never replaced.</source>
        <translation>
            <numerusform>Die Auswahl enthält %n Datei in Referenzordnern. Dateien in Referenzordnern werden nie ersetzt.</numerusform>
            <numerusform>Die Auswahl enthält %n Dateien in Referenzordnern. Dateien in Referenzordnern werden nie ersetzt.</numerusform>
        </translation>
    </message>
    <message>
        <source>Hard links join identical files only, and this search did not compare the files&apos; contents. To link copies, search with &quot;Contents&quot;.</source>
        <translation>Harte Verknüpfungen verbinden nur identische Dateien, und diese Suche hat die Inhalte der Dateien nicht verglichen. Um Kopien zu verknüpfen, suchen Sie mit „Inhalt“.</translation>
    </message>
    <message numerus="yes">
        <source>The selection holds every copy of %n group(s). Leave one copy of each group unselected: the others become links to it.</source>
        <translation>
            <numerusform>Die Auswahl enthält jede Kopie von %n Gruppe. Lassen Sie eine Kopie jeder Gruppe unausgewählt: Die anderen werden zu Verknüpfungen auf sie.</numerusform>
            <numerusform>Die Auswahl enthält jede Kopie von %n Gruppen. Lassen Sie eine Kopie jeder Gruppe unausgewählt: Die anderen werden zu Verknüpfungen auf sie.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Replace %n file(s) with hard links to a copy that stays?</source>
        <translation>
            <numerusform>%n Datei durch eine harte Verknüpfung auf eine bleibende Kopie ersetzen?</numerusform>
            <numerusform>%n Dateien durch harte Verknüpfungen auf eine bleibende Kopie ersetzen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s), %1 in all. Each name then shows the same file: a change made through any of them shows in all.</source>
        <translation>
            <numerusform>%n Datei, insgesamt %1. Jeder Name zeigt dann dieselbe Datei: Eine Änderung über einen von ihnen zeigt sich in allen.</numerusform>
            <numerusform>%n Dateien, insgesamt %1. Jeder Name zeigt dann dieselbe Datei: Eine Änderung über einen von ihnen zeigt sich in allen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
</context>
<context>
    <name>TWLinkSummary</name>
    <message>
        <source>It could not be replaced.</source>
        <translation>Sie konnte nicht ersetzt werden.</translation>
    </message>
    <message>
        <source>It could not be replaced: %1.</source>
        <translation>Sie konnte nicht ersetzt werden: %1.</translation>
    </message>
    <message>
        <source>It is the same file as the copy that stays already.</source>
        <translation>Sie ist bereits dieselbe Datei wie die bleibende Kopie.</translation>
    </message>
    <message>
        <source>It is listed twice: the same file as another one to be replaced.</source>
        <translation>Sie ist doppelt aufgeführt: dieselbe Datei wie eine andere, die ersetzt werden sollte.</translation>
    </message>
    <message>
        <source>It is in the Trash.</source>
        <translation>Sie liegt im Papierkorb.</translation>
    </message>
    <message>
        <source>Only regular files are replaced with links.</source>
        <translation>Nur gewöhnliche Dateien werden durch Verknüpfungen ersetzt.</translation>
    </message>
    <message>
        <source>The only copy that stays is in a reference folder, and a link would let an edit of this file change it.</source>
        <translation>Die einzige bleibende Kopie liegt in einem Referenzordner, und eine Verknüpfung ließe eine Bearbeitung dieser Datei sie ändern.</translation>
    </message>
    <message>
        <source>No copy of it stays to link to.</source>
        <translation>Keine Kopie von ihr bleibt, auf die verknüpft werden könnte.</translation>
    </message>
    <message>
        <source>Similar pictures are not copies: they are never linked.</source>
        <translation>Ähnliche Bilder sind keine Kopien: Sie werden nie verknüpft.</translation>
    </message>
    <message>
        <source>It is gone or has changed since the search.</source>
        <translation>Sie ist verschwunden oder hat sich seit der Suche geändert.</translation>
    </message>
    <message>
        <source>Its folder is gone or is no longer the folder the search saw.</source>
        <translation>Ihr Ordner ist verschwunden oder nicht mehr der Ordner, den die Suche gesehen hat.</translation>
    </message>
    <message>
        <source>No copy that stays is still as the search saw it.</source>
        <translation>Keine Kopie, die bleibt, ist noch so, wie die Suche sie gesehen hat.</translation>
    </message>
    <message>
        <source>It is not identical to the copy that stays: their bytes differ.</source>
        <translation>Sie ist nicht identisch mit der Kopie, die bleibt: Ihr Inhalt unterscheidet sich.</translation>
    </message>
    <message>
        <source>It or the copy that stays could not be read to the end.</source>
        <translation>Sie oder die Kopie, die bleibt, ließ sich nicht bis zum Ende lesen.</translation>
    </message>
    <message>
        <source>The copy that stays is on another file system, which a hard link cannot reach.</source>
        <translation>Die bleibende Kopie liegt auf einem anderen Dateisystem, das eine harte Verknüpfung nicht erreicht.</translation>
    </message>
    <message>
        <source>Its file system cannot swap two names in one step, which a safe replacement needs.</source>
        <translation>Ihr Dateisystem kann zwei Namen nicht in einem Schritt tauschen, was ein sicheres Ersetzen braucht.</translation>
    </message>
    <message>
        <source>A name was left behind that should be looked at: %1.</source>
        <translation>Ein Name blieb zurück, der angesehen werden sollte: %1.</translation>
    </message>
    <message>
        <source>Cancelled before it was replaced.</source>
        <translation>Abgebrochen, bevor sie ersetzt wurde.</translation>
    </message>
    <message>
        <source>It was not replaced.</source>
        <translation>Sie wurde nicht ersetzt.</translation>
    </message>
    <message numerus="yes">
        <source>Replaced %n file(s) with hard links.</source>
        <translation>
            <numerusform>%n Datei durch eine harte Verknüpfung ersetzt.</numerusform>
            <numerusform>%n Dateien durch harte Verknüpfungen ersetzt.</numerusform>
        </translation>
    </message>
    <message>
        <source>That frees %1.</source>
        <translation>Das gibt %1 frei.</translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: %n file(s) left as they were.</source>
        <translation>
            <numerusform>Abgebrochen: %n Datei blieb unverändert.</numerusform>
            <numerusform>Abgebrochen: %n Dateien blieben unverändert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) left as they were.</source>
        <translation>
            <numerusform>%n Datei blieb unverändert.</numerusform>
            <numerusform>%n Dateien blieben unverändert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more file(s) left as they were are listed in the details.</source>
        <translation>
            <numerusform>%n weitere unveränderte Datei steht in den Details.</numerusform>
            <numerusform>%n weitere unveränderte Dateien stehen in den Details.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were left because the command was cancelled.</source>
        <translation>
            <numerusform>%n Datei blieb unverändert, weil der Befehl abgebrochen wurde.</numerusform>
            <numerusform>%n Dateien blieben unverändert, weil der Befehl abgebrochen wurde.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWMainWindowController</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Toggle advanced/standard mode</source>
        <translation>Zwischen erweiterter und Standardansicht wechseln</translation>
    </message>
    <message>
        <source>&amp;Open Results…</source>
        <translation>Ergebnisse &amp;öffnen…</translation>
    </message>
    <message>
        <source>Open Results</source>
        <translation>Ergebnisse öffnen</translation>
    </message>
    <message>
        <source>Twinfind results (*.json);;All files (*)</source>
        <translation>Twinfind-Ergebnisse (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen…</translation>
    </message>
</context>
<context>
    <name>TWMoveCommand</name>
    <message numerus="yes">
        <source>The selection holds %n file(s) in reference folders. Files in reference folders are never moved.</source>
        <translation>
            <numerusform>Die Auswahl enthält %n Datei in Referenzordnern. Dateien in Referenzordnern werden nie verschoben.</numerusform>
            <numerusform>Die Auswahl enthält %n Dateien in Referenzordnern. Dateien in Referenzordnern werden nie verschoben.</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder %1 cannot be opened: %2</source>
        <translation>Der Ordner %1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>In Ordner verschieben</translation>
    </message>
</context>
<context>
    <name>TWMoveSummary</name>
    <message>
        <source>It could not be moved.</source>
        <translation>Sie konnte nicht verschoben werden.</translation>
    </message>
    <message>
        <source>It could not be moved: %1.</source>
        <translation>Sie konnte nicht verschoben werden: %1.</translation>
    </message>
    <message>
        <source>It is the same file as a copy that stays.</source>
        <translation>Sie ist dieselbe Datei wie eine Kopie, die bleibt.</translation>
    </message>
    <message>
        <source>It is listed twice: the same file as another one that was to go.</source>
        <translation>Sie ist doppelt aufgeführt: dieselbe Datei wie eine andere, die verschoben werden sollte.</translation>
    </message>
    <message>
        <source>It is in the Trash already.</source>
        <translation>Sie ist schon im Papierkorb.</translation>
    </message>
    <message>
        <source>No copy of it would stay outside the Trash.</source>
        <translation>Keine Kopie davon bliebe außerhalb des Papierkorbs.</translation>
    </message>
    <message>
        <source>It is gone or has changed since the search.</source>
        <translation>Sie ist verschwunden oder hat sich seit der Suche geändert.</translation>
    </message>
    <message>
        <source>Its folder is gone or is no longer the folder the search saw.</source>
        <translation>Ihr Ordner ist verschwunden oder nicht mehr der Ordner, den die Suche gesehen hat.</translation>
    </message>
    <message>
        <source>No copy that stays is still as the search saw it.</source>
        <translation>Keine Kopie, die bleibt, ist noch so, wie die Suche sie gesehen hat.</translation>
    </message>
    <message>
        <source>It is not identical to the copy that stays: their bytes differ.</source>
        <translation>Sie ist nicht identisch mit der Kopie, die bleibt: Ihr Inhalt unterscheidet sich.</translation>
    </message>
    <message>
        <source>It or the copy that stays could not be read to the end.</source>
        <translation>Sie oder die Kopie, die bleibt, ließ sich nicht bis zum Ende lesen.</translation>
    </message>
    <message>
        <source>Something else was at its name when it was moved and could not be put back: that item is in the Trash at %1.</source>
        <translation>Beim Verschieben lag etwas anderes unter ihrem Namen und ließ sich nicht zurücklegen: Es liegt im Papierkorb unter %1.</translation>
    </message>
    <message>
        <source>Cancelled before it was moved.</source>
        <translation>Abgebrochen, bevor sie verschoben wurde.</translation>
    </message>
    <message>
        <source>It is on another file system than the folder: moving it there would mean copying it and deleting the original.</source>
        <translation>Sie liegt auf einem anderen Dateisystem als der Ordner: Sie dorthin zu verschieben hieße, sie zu kopieren und das Original zu löschen.</translation>
    </message>
    <message>
        <source>It is in that folder already.</source>
        <translation>Sie liegt bereits in diesem Ordner.</translation>
    </message>
    <message>
        <source>It was not moved.</source>
        <translation>Sie wurde nicht verschoben.</translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to the Trash.</source>
        <translation>
            <numerusform>%n Datei in den Papierkorb verschoben.</numerusform>
            <numerusform>%n Dateien in den Papierkorb verschoben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: moved %n file(s) to the Trash, %1 not moved.</source>
        <translation>
            <numerusform>Abgebrochen: %n Datei in den Papierkorb verschoben, %1 nicht verschoben.</numerusform>
            <numerusform>Abgebrochen: %n Dateien in den Papierkorb verschoben, %1 nicht verschoben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to the Trash; %1 not moved.</source>
        <translation>
            <numerusform>%n Datei in den Papierkorb verschoben; %1 nicht verschoben.</numerusform>
            <numerusform>%n Dateien in den Papierkorb verschoben; %1 nicht verschoben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to “%1”.</source>
        <translation>
            <numerusform>%n Datei nach „%1“ verschoben.</numerusform>
            <numerusform>%n Dateien nach „%1“ verschoben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: moved %n file(s) to “%1”, %2 not moved.</source>
        <translation>
            <numerusform>Abgebrochen: %n Datei nach „%1“ verschoben, %2 nicht verschoben.</numerusform>
            <numerusform>Abgebrochen: %n Dateien nach „%1“ verschoben, %2 nicht verschoben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to “%1”; %2 not moved.</source>
        <translation>
            <numerusform>%n Datei nach „%1“ verschoben; %2 nicht verschoben.</numerusform>
            <numerusform>%n Dateien nach „%1“ verschoben; %2 nicht verschoben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more file(s) not moved are listed in the details.</source>
        <translation>
            <numerusform>%n weitere nicht verschobene Datei steht in den Details.</numerusform>
            <numerusform>%n weitere nicht verschobene Dateien stehen in den Details.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were not moved because the command was cancelled.</source>
        <translation>
            <numerusform>%n Datei wurde nicht verschoben, weil der Befehl abgebrochen wurde.</numerusform>
            <numerusform>%n Dateien wurden nicht verschoben, weil der Befehl abgebrochen wurde.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWPathViewModel</name>
    <message>
        <source>Trash</source>
        <translation>Papierkorb</translation>
    </message>
</context>
<context>
    <name>TWPictureComparePane</name>
    <message>
        <source>Left and right arrow keys: compare with the other pictures of the group</source>
        <translation>Pfeiltasten links und rechts: mit den anderen Bildern der Gruppe vergleichen</translation>
    </message>
    <message>
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 Pixel</translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1, geändert %2</translation>
    </message>
    <message>
        <source>No preview</source>
        <translation>Keine Vorschau</translation>
    </message>
</context>
<context>
    <name>TWPreferencesDialog</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Keep the digests of compared files between searches</source>
        <translation>Prüfsummen verglichener Dateien zwischen Suchen &amp;behalten</translation>
    </message>
    <message>
        <source>A search for identical contents then reads only the files that are new or have changed since an earlier search. A file counts as unchanged only while its file system, inode, size, modification and change times are exactly what they were, and only a SHA-256 digest of all its bytes stands for its contents. The digests are kept in %1.</source>
        <translation>Eine Suche nach identischen Inhalten liest dann nur die Dateien, die seit einer früheren Suche neu sind oder sich geändert haben. Eine Datei gilt nur so lange als unverändert, wie ihr Dateisystem, ihr Inode, ihre Größe, ihre Änderungs- und ihre Statusänderungszeit genau dieselben sind, und nur eine SHA-256-Prüfsumme aller ihrer Bytes steht für ihren Inhalt. Die Prüfsummen liegen in %1.</translation>
    </message>
    <message>
        <source>&amp;Clear Cache</source>
        <translation>Zwischenspeicher &amp;leeren</translation>
    </message>
    <message>
        <source>The cache is empty.</source>
        <translation>Der Zwischenspeicher ist leer.</translation>
    </message>
    <message>
        <source>Files kept: %L1 (%2 on disk).</source>
        <translation>Gespeicherte Dateien: %L1 (%2 auf dem Datenträger).</translation>
    </message>
</context>
<context>
    <name>TWProblemBanners</name>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Show List</source>
        <translation>Liste zeigen</translation>
    </message>
    <message>
        <source>Hide List</source>
        <translation>Liste ausblenden</translation>
    </message>
    <message>
        <source>An empty start path names no folder; it was not searched.</source>
        <translation>Ein leerer Startpfad nennt keinen Ordner; er wurde nicht durchsucht.</translation>
    </message>
    <message>
        <source>%1 does not exist; it was not searched.</source>
        <translation>%1 gibt es nicht; es wurde nicht durchsucht.</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2); it was not searched.</source>
        <translation>%1 kann nicht gelesen werden (%2); es wurde nicht durchsucht.</translation>
    </message>
    <message>
        <source>The digest cache was damaged; it was moved to %1 and a new one started.</source>
        <translation>Der Prüfsummen-Zwischenspeicher war beschädigt; er wurde nach %1 verschoben und ein neuer angelegt.</translation>
    </message>
    <message>
        <source>The digest cache %1 cannot be used; searches go on without it.</source>
        <translation>Der Prüfsummen-Zwischenspeicher %1 ist nicht nutzbar; Suchen laufen ohne ihn weiter.</translation>
    </message>
    <message>
        <source>it changed during the search</source>
        <translation>es wurde während der Suche geändert</translation>
    </message>
    <message>
        <source>it was removed during the search</source>
        <translation>es wurde während der Suche entfernt</translation>
    </message>
    <message>
        <source>something inside it could not be read</source>
        <translation>etwas darin konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>its resource fork could not be read</source>
        <translation>sein Resource-Fork konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>it cannot be decoded as a picture</source>
        <translation>es lässt sich nicht als Bild dekodieren</translation>
    </message>
    <message>
        <source>it cannot be decoded as a picture (%1)</source>
        <translation>es lässt sich nicht als Bild dekodieren (%1)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) could not be read.</source>
        <translation>
            <numerusform>%n Objekt konnte nicht gelesen werden.</numerusform>
            <numerusform>%n Objekte konnten nicht gelesen werden.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWReferenceFoldersRow</name>
    <message>
        <source>Reference folders:</source>
        <translation>Referenzordner:</translation>
    </message>
    <message>
        <source>Files in these folders are searched and shown like any other, but they are always kept: never selected by a command and never moved to the Trash.</source>
        <translation>Dateien in diesen Ordnern werden durchsucht und angezeigt wie alle anderen, aber immer behalten: nie von einem Befehl ausgewählt und nie in den Papierkorb verschoben.</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Hinzufügen…</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Choose Reference Folders</source>
        <translation>Referenzordner auswählen</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
</context>
<context>
    <name>TWReferenceMark</name>
    <message>
        <source>In a reference folder: kept, never selected by a command and never moved to the Trash.</source>
        <translation>In einem Referenzordner: wird behalten, nie von einem Befehl ausgewählt und nie in den Papierkorb verschoben.</translation>
    </message>
</context>
<context>
    <name>TWResultsFileCommands</name>
    <message>
        <source>These results hold whole folders, which a results file cannot keep. To save results, search without &quot;Whole folders&quot;.</source>
        <translation>Diese Ergebnisse enthalten ganze Ordner, die eine Ergebnisdatei nicht aufnehmen kann. Um Ergebnisse zu speichern, suchen Sie ohne „Ganze Ordner“.</translation>
    </message>
    <message>
        <source>Duplicates</source>
        <translation>Duplikate</translation>
    </message>
    <message>
        <source>Duplicates in %1</source>
        <translation>Duplikate in %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the results to %1: %2</source>
        <translation>Die Ergebnisse konnten nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Couldn&apos;t export the results to %1: %2</source>
        <translation>Die Ergebnisse konnten nicht nach %1 exportiert werden: %2</translation>
    </message>
    <message>
        <source>Open Results</source>
        <translation>Ergebnisse öffnen</translation>
    </message>
    <message>
        <source>Twinfind results (*.json)</source>
        <translation>Twinfind-Ergebnisse (*.json)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation>Ergebnisse speichern</translation>
    </message>
    <message>
        <source>Export as CSV</source>
        <translation>Als CSV exportieren</translation>
    </message>
    <message>
        <source>Comma-separated values (*.csv)</source>
        <translation>Kommagetrennte Werte (*.csv)</translation>
    </message>
</context>
<context>
    <name>TWResultsLauncher</name>
    <message>
        <source>Open Results</source>
        <translation>Ergebnisse öffnen</translation>
    </message>
    <message>
        <source>The file %1 could not be read: %2</source>
        <translation>Die Datei %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The file %1 holds no Twinfind results.</source>
        <translation>Die Datei %1 enthält keine Twinfind-Ergebnisse.</translation>
    </message>
    <message>
        <source>The file %1 was saved by a newer version of Twinfind, which this one cannot read.</source>
        <translation>Die Datei %1 wurde von einer neueren Version von Twinfind gespeichert, die diese nicht lesen kann.</translation>
    </message>
    <message>
        <source>The file %1 is damaged (line %2, column %3).</source>
        <translation>Die Datei %1 ist beschädigt (Zeile %2, Spalte %3).</translation>
    </message>
    <message>
        <source>%1 is not a regular file; results are read from regular files only.</source>
        <translation>%1 ist keine gewöhnliche Datei; Ergebnisse werden nur aus gewöhnlichen Dateien gelesen.</translation>
    </message>
    <message>
        <source>Quit Twinfind?</source>
        <translation>Twinfind beenden?</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message numerus="yes">
        <source>%n search(es) still running will be stopped.</source>
        <translation>
            <numerusform>%n laufende Suche wird angehalten.</numerusform>
            <numerusform>%n laufende Suchen werden angehalten.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The files Select by Rule chose to keep in %n results window(s) were not saved.</source>
        <translation>
            <numerusform>Die Dateien, die „Nach Regel auswählen“ in %n Ergebnisfenster behalten hat, wurden nicht gesichert.</numerusform>
            <numerusform>Die Dateien, die „Nach Regel auswählen“ in %n Ergebnisfenstern behalten hat, wurden nicht gesichert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWResultsWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Move to &amp;Trash</source>
        <translation>In den &amp;Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>&amp;Reveal in File Manager</source>
        <translation>Im Dateimanager &amp;zeigen</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>&amp;Invert Selection</source>
        <translation>Auswahl &amp;umkehren</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Select &amp;Newest</source>
        <translation>&amp;Neueste auswählen</translation>
    </message>
    <message>
        <source>Select &amp;Oldest</source>
        <translation>&amp;Älteste auswählen</translation>
    </message>
    <message>
        <source>Select &amp;Largest</source>
        <translation>&amp;Größte auswählen</translation>
    </message>
    <message>
        <source>Select &amp;Smallest</source>
        <translation>K&amp;leinste auswählen</translation>
    </message>
    <message>
        <source>Date &amp;Modified</source>
        <translation>&amp;Änderungsdatum</translation>
    </message>
    <message>
        <source>Date &amp;Created</source>
        <translation>&amp;Erstellungsdatum</translation>
    </message>
    <message>
        <source>&amp;Size</source>
        <translation>&amp;Größe</translation>
    </message>
    <message>
        <source>&amp;Kind</source>
        <translation>&amp;Art</translation>
    </message>
    <message>
        <source>&amp;Folder</source>
        <translation>&amp;Ordner</translation>
    </message>
    <message>
        <source>&amp;Extension</source>
        <translation>End&amp;ung</translation>
    </message>
    <message>
        <source>C&amp;reator Code</source>
        <translation>E&amp;rstellercode</translation>
    </message>
    <message>
        <source>&amp;Type Code</source>
        <translation>&amp;Typcode</translation>
    </message>
    <message>
        <source>&amp;Larger Icons</source>
        <translation>Größere Sym&amp;bole</translation>
    </message>
    <message>
        <source>Ctrl++</source>
        <translation>Ctrl++</translation>
    </message>
    <message>
        <source>Ctrl+-</source>
        <translation>Ctrl+-</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>Fenster &amp;schließen</translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation>Ctrl+W</translation>
    </message>
    <message>
        <source>Op&amp;en</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Path</source>
        <translation>&amp;Pfad</translation>
    </message>
    <message>
        <source>Smaller Ico&amp;ns</source>
        <translation>K&amp;leinere Symbole</translation>
    </message>
    <message>
        <source>&amp;Dimensions</source>
        <translation>Abmessun&amp;gen</translation>
    </message>
    <message>
        <source>S&amp;imilarity</source>
        <translation>Ähnl&amp;ichkeit</translation>
    </message>
    <message>
        <source>Ctrl+Return</source>
        <translation>Ctrl+Return</translation>
    </message>
    <message>
        <source>Replace with &amp;Hard Links…</source>
        <translation>Durch &amp;harte Verknüpfungen ersetzen…</translation>
    </message>
    <message>
        <source>Move to &amp;Folder…</source>
        <translation>In &amp;Ordner verschieben…</translation>
    </message>
</context>
<context>
    <name>TWResultsWindowController</name>
    <message>
        <source>Searching %1 places</source>
        <translation>%1 Orte werden durchsucht</translation>
    </message>
    <message>
        <source>Searching %1</source>
        <translation>%1 wird durchsucht</translation>
    </message>
    <message>
        <source>Search Again</source>
        <translation>Erneut suchen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Multiple files selected...</source>
        <translation>Mehrere Dateien ausgewählt …</translation>
    </message>
    <message>
        <source>File was moved...</source>
        <translation>Die Datei wurde verschoben …</translation>
    </message>
    <message>
        <source>Duplicates in %1 places</source>
        <translation>Duplikate an %1 Orten</translation>
    </message>
    <message>
        <source>Duplicates in %1</source>
        <translation>Duplikate in %1</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird angehalten …</translation>
    </message>
    <message>
        <source>%1 of %2 read</source>
        <translation>%1 von %2 gelesen</translation>
    </message>
    <message>
        <source>%1 could not be shown: no file manager answered, and its folder could not be opened.</source>
        <translation>%1 konnte nicht gezeigt werden: Kein Dateimanager hat geantwortet, und sein Ordner ließ sich nicht öffnen.</translation>
    </message>
    <message>
        <source>Open %L1 files?</source>
        <translation>%L1 Dateien öffnen?</translation>
    </message>
    <message>
        <source>%1 could not be opened: no application answered for it.</source>
        <translation>%1 konnte nicht geöffnet werden: Keine Anwendung hat dafür geantwortet.</translation>
    </message>
    <message>
        <source>Each opens in the application its kind opens with.</source>
        <translation>Jede öffnet sich in der Anwendung, mit der Dateien ihrer Art geöffnet werden.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) selected (%1)</source>
        <translation>
            <numerusform>%Ln Datei ausgewählt (%1)</numerusform>
            <numerusform>%Ln Dateien ausgewählt (%1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %Ln more file(s) could not be opened: no application answered for them.</source>
        <translation>
            <numerusform>%1 und %Ln weitere Datei konnten nicht geöffnet werden: Keine Anwendung hat dafür geantwortet.</numerusform>
            <numerusform>%1 und %Ln weitere Dateien konnten nicht geöffnet werden: Keine Anwendung hat dafür geantwortet.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (saved results)</source>
        <translation>%1 (gespeicherte Ergebnisse)</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) that changed or went since the results were saved were left out.</source>
        <translation>
            <numerusform>%n Datei, die sich seit dem Speichern der Ergebnisse geändert hat oder verschwunden ist, wurde weggelassen.</numerusform>
            <numerusform>%n Dateien, die sich seit dem Speichern der Ergebnisse geändert haben oder verschwunden sind, wurden weggelassen.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Open Results…</source>
        <translation>Ergebnisse &amp;öffnen…</translation>
    </message>
    <message>
        <source>&amp;Save Results…</source>
        <translation>Ergebnisse s&amp;peichern…</translation>
    </message>
    <message>
        <source>Select by R&amp;ule…</source>
        <translation>Nach &amp;Regel auswählen…</translation>
    </message>
    <message numerus="yes">
        <source>%Ln group(s) selected; keeping one copy of each would free %1.</source>
        <translation>
            <numerusform>%Ln Gruppe ausgewählt; eine Kopie zu behalten gäbe %1 frei.</numerusform>
            <numerusform>%Ln Gruppen ausgewählt; je eine Kopie zu behalten gäbe %1 frei.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Sort &amp;Groups By</source>
        <translation>&amp;Gruppen sortieren nach</translation>
    </message>
    <message>
        <source>&amp;Size</source>
        <translation>&amp;Größe</translation>
    </message>
    <message>
        <source>&amp;Number of Files</source>
        <translation>&amp;Anzahl der Dateien</translation>
    </message>
    <message>
        <source>N&amp;ame</source>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <source>Filter by name or path</source>
        <translation>Nach Name oder Pfad filtern</translation>
    </message>
    <message>
        <source>Re&amp;move from Results</source>
        <translation>Aus den Ergebnissen &amp;entfernen</translation>
    </message>
    <message>
        <source>&amp;Export as CSV…</source>
        <translation>Als CSV &amp;exportieren…</translation>
    </message>
</context>
<context>
    <name>TWSearchViewController</name>
    <message>
        <source>Folders to search:</source>
        <translation>Zu durchsuchende Ordner:</translation>
    </message>
    <message>
        <source>Folders to leave out:</source>
        <translation>Auszulassende Ordner:</translation>
    </message>
    <message>
        <source>&amp;Add…</source>
        <translation>Hin&amp;zufügen…</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Wegnehmen</translation>
    </message>
    <message>
        <source>A&amp;dd…</source>
        <translation>Hinzuf&amp;ügen…</translation>
    </message>
    <message>
        <source>Rem&amp;ove</source>
        <translation>Wegneh&amp;men</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Hinzufügen…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Add folders to search</source>
        <translation>Ordner zum Durchsuchen hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected folders from the search</source>
        <translation>Die ausgewählten Ordner nicht mehr durchsuchen</translation>
    </message>
    <message>
        <source>Add folders the search never enters, wherever it meets them</source>
        <translation>Ordner hinzufügen, die die Suche nie betritt, wo immer sie auf sie trifft</translation>
    </message>
    <message>
        <source>Search the selected folders again</source>
        <translation>Die ausgewählten Ordner wieder durchsuchen</translation>
    </message>
</context>
<context>
    <name>TWSizeField</name>
    <message>
        <source>Whole numbers only</source>
        <translation>Nur ganze Zahlen</translation>
    </message>
    <message>
        <source>Too large</source>
        <translation>Zu groß</translation>
    </message>
</context>
<context>
    <name>TWStatusText</name>
    <message>
        <source>Searching...</source>
        <translation>Suche läuft …</translation>
    </message>
    <message>
        <source>Cleaning up...</source>
        <translation>Aufräumen …</translation>
    </message>
    <message numerus="yes">
        <source>Found %qu matches in %qu groups...</source>
        <translation>
            <numerusform>%qu Treffer in %qu Gruppe gefunden …</numerusform>
            <numerusform>%qu Treffer in %qu Gruppen gefunden …</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Found %qu possible matches in %qu groups...</source>
        <translation>
            <numerusform>%qu mögliche Treffer in %qu Gruppe gefunden …</numerusform>
            <numerusform>%qu mögliche Treffer in %qu Gruppen gefunden …</numerusform>
        </translation>
    </message>
    <message>
        <source>Finding exact content matches...</source>
        <translation>Exakt gleiche Inhalte werden gesucht …</translation>
    </message>
    <message>
        <source>Finding exact content matches...checking file %ld of %ld</source>
        <translation>Exakt gleiche Inhalte werden gesucht … Datei %ld von %ld wird geprüft</translation>
    </message>
    <message numerus="yes">
        <source>Found %d files in %d matching groups (%@).</source>
        <translation>
            <numerusform>%d Dateien in %d passenden Gruppe gefunden (%@).</numerusform>
            <numerusform>%d Dateien in %d passenden Gruppen gefunden (%@).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Search stopped: found %d files in %d matching groups (%@) before stopping.</source>
        <translation>
            <numerusform>Suche angehalten: Bis dahin %d Dateien in %d passenden Gruppe gefunden (%@).</numerusform>
            <numerusform>Suche angehalten: Bis dahin %d Dateien in %d passenden Gruppen gefunden (%@).</numerusform>
        </translation>
    </message>
    <message>
        <source>Comparing pictures...picture %ld of %ld</source>
        <translation>Bilder werden verglichen … Bild %ld von %ld</translation>
    </message>
    <message numerus="yes">
        <source>Found %d folders in %d matching groups (%@).</source>
        <translation>
            <numerusform>%d Ordner in %d passenden Gruppe gefunden (%@).</numerusform>
            <numerusform>%d Ordner in %d passenden Gruppen gefunden (%@).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Found %d files and %d folders in %d matching groups (%@).</source>
        <translation>
            <numerusform>%d Dateien und %d Ordner in %d passenden Gruppe gefunden (%@).</numerusform>
            <numerusform>%d Dateien und %d Ordner in %d passenden Gruppen gefunden (%@).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWTrashCommand</name>
    <message numerus="yes">
        <source>The selection holds %n file(s) in reference folders. Files in reference folders are never moved to the Trash.</source>
        <translation>
            <numerusform>Die Auswahl enthält %n Datei in einem Referenzordner. Dateien in Referenzordnern werden nie in den Papierkorb verschoben.</numerusform>
            <numerusform>Die Auswahl enthält %n Dateien in Referenzordnern. Dateien in Referenzordnern werden nie in den Papierkorb verschoben.</numerusform>
        </translation>
    </message>
    <message>
        <source>The selection holds every picture of a group of similar pictures. They are similar, not identical: leave the picture to keep unselected.</source>
        <translation>Die Auswahl enthält alle Bilder einer Gruppe ähnlicher Bilder. Sie sind ähnlich, nicht identisch: Lassen Sie das Bild, das bleiben soll, unausgewählt.</translation>
    </message>
    <message numerus="yes">
        <source>Move %n picture(s) to the Trash? They are similar, not identical, to “%1”, which is kept.</source>
        <translation>
            <numerusform>%n Bild in den Papierkorb legen? Es ist ähnlich, nicht identisch mit „%1“, das behalten wird.</numerusform>
            <numerusform>%n Bilder in den Papierkorb legen? Sie sind ähnlich, nicht identisch mit „%1“, das behalten wird.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n picture(s) of %1 groups of similar pictures to the Trash? They are similar, not identical, to the pictures kept, such as “%2”.</source>
        <translation>
            <numerusform>%n Bild aus %1 Gruppen ähnlicher Bilder in den Papierkorb legen? Es ist ähnlich, nicht identisch mit den behaltenen Bildern, etwa „%2“.</numerusform>
            <numerusform>%n Bilder aus %1 Gruppen ähnlicher Bilder in den Papierkorb legen? Sie sind ähnlich, nicht identisch mit den behaltenen Bildern, etwa „%2“.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The selection holds every copy of %n group(s). Move them all to the Trash?</source>
        <translation>
            <numerusform>Die Auswahl enthält alle Exemplare von %n Gruppe. Alle in den Papierkorb verschieben?</numerusform>
            <numerusform>Die Auswahl enthält alle Exemplare von %n Gruppen. Alle in den Papierkorb verschieben?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n file(s) to the Trash?</source>
        <translation>
            <numerusform>%n Datei in den Papierkorb verschieben?</numerusform>
            <numerusform>%n Dateien in den Papierkorb verschieben?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s), %1 in all.</source>
        <translation>
            <numerusform>%n Datei, insgesamt %1.</numerusform>
            <numerusform>%n Dateien, insgesamt %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Emptying the Trash frees %1.</source>
        <translation>Das Leeren des Papierkorbs gibt %1 frei.</translation>
    </message>
</context>
<context>
    <name>advancedView</name>
    <message>
        <source>&amp;Look in:</source>
        <translation>&amp;Suchen in:</translation>
    </message>
    <message>
        <source>Home folder</source>
        <translation>Persönlicher Ordner</translation>
    </message>
    <message>
        <source>All local volumes</source>
        <translation>Alle lokalen Datenträger</translation>
    </message>
    <message>
        <source>Choose folders…</source>
        <translation>Ordner auswählen …</translation>
    </message>
    <message>
        <source>Files are duplicates when they have the same</source>
        <translation>Dateien sind Duplikate bei Übereinstimmung von</translation>
    </message>
    <message>
        <source>&amp;Name</source>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <source>&amp;identical</source>
        <translation>&amp;identisch</translation>
    </message>
    <message>
        <source>&amp;similar</source>
        <translation>ä&amp;hnlich</translation>
    </message>
    <message>
        <source>Si&amp;ze</source>
        <translation>&amp;Größe</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>Inha&amp;lt</translation>
    </message>
    <message>
        <source>C&amp;reation date</source>
        <translation>&amp;Erstellungsdatum</translation>
    </message>
    <message>
        <source>&amp;Modification date</source>
        <translation>Änderungsdatu&amp;m</translation>
    </message>
    <message>
        <source>&amp;Extension</source>
        <translation>End&amp;ung</translation>
    </message>
    <message>
        <source>&amp;Type code</source>
        <translation>&amp;Typcode</translation>
    </message>
    <message>
        <source>Creat&amp;or code</source>
        <translation>Ersteller&amp;code</translation>
    </message>
    <message>
        <source>Compare resource for&amp;ks too</source>
        <translation>Auch Ressourcenzweige &amp;vergleichen</translation>
    </message>
    <message>
        <source>Leave out</source>
        <translation>Auslassen</translation>
    </message>
    <message>
        <source>The insides of &amp;packages (a package counts as one file)</source>
        <translation>Das Innere von &amp;Paketen (ein Paket zählt als eine Datei)</translation>
    </message>
    <message>
        <source>Symbolic links and &amp;aliases</source>
        <translation>Sym&amp;bolische Links und Aliasse</translation>
    </message>
    <message>
        <source>Files smaller t&amp;han</source>
        <translation>Dateien &amp;kleiner als</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Size unit</source>
        <translation>Größeneinheit</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Byte</translation>
    </message>
    <message>
        <source>KiB</source>
        <translation>KiB</translation>
    </message>
    <message>
        <source>MiB</source>
        <translation>MiB</translation>
    </message>
    <message>
        <source>GiB</source>
        <translation>GiB</translation>
    </message>
    <message>
        <source>TiB</source>
        <translation>TiB</translation>
    </message>
    <message>
        <source>Files lar&amp;ger than</source>
        <translation>Dateien gr&amp;ößer als</translation>
    </message>
    <message>
        <source>Extensions</source>
        <translation>Endungen</translation>
    </message>
    <message>
        <source>Filter by e&amp;xtension</source>
        <translation>Nach Endungen aus&amp;wählen</translation>
    </message>
    <message>
        <source>Only these</source>
        <translation>Nur diese</translation>
    </message>
    <message>
        <source>All but these</source>
        <translation>Alle außer diesen</translation>
    </message>
    <message>
        <source>Add an extension</source>
        <translation>Endung hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected extensions</source>
        <translation>Ausgewählte Endungen entfernen</translation>
    </message>
    <message>
        <source>Type codes</source>
        <translation>Typcodes</translation>
    </message>
    <message>
        <source>Filter by type co&amp;de</source>
        <translation>Nach T&amp;ypcodes auswählen</translation>
    </message>
    <message>
        <source>Add a type code</source>
        <translation>Typcode hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected type codes</source>
        <translation>Ausgewählte Typcodes entfernen</translation>
    </message>
    <message>
        <source>Creator codes</source>
        <translation>Erstellercodes</translation>
    </message>
    <message>
        <source>Filter b&amp;y creator code</source>
        <translation>Nach Erstellercodes ausw&amp;ählen</translation>
    </message>
    <message>
        <source>Add a creator code</source>
        <translation>Erstellercode hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected creator codes</source>
        <translation>Ausgewählte Erstellercodes entfernen</translation>
    </message>
    <message>
        <source>Invisi&amp;ble files and folders</source>
        <translation>Unsichtbare Dateien und Ordne&amp;r</translation>
    </message>
    <message>
        <source>Find D&amp;uplicates</source>
        <translation>Duplikate &amp;finden</translation>
    </message>
    <message>
        <source>Also find folders whose whole contents are identical: the same names at every level, each file identical. Only the topmost such folders are listed, not the files inside them.</source>
        <translation>Auch Ordner finden, deren ganzer Inhalt identisch ist: dieselben Namen auf jeder Ebene, jede Datei identisch. Nur die obersten solchen Ordner werden aufgeführt, nicht die Dateien darin.</translation>
    </message>
    <message>
        <source>&amp;Whole folders</source>
        <translation>Ganze &amp;Ordner</translation>
    </message>
    <message>
        <source>Pictures that look alike: the same photograph resized, saved again at another quality or in another format, slightly cropped, brightened, turned or mirrored. Files that are no pictures are left out.</source>
        <translation>Bilder, die gleich aussehen: dasselbe Foto verkleinert, in anderer Qualität oder einem anderen Format neu gespeichert, leicht beschnitten, aufgehellt, gedreht oder gespiegelt. Dateien, die keine Bilder sind, bleiben außen vor.</translation>
    </message>
    <message>
        <source>Similar pictures</source>
        <translation>Ähnliche Bilder</translation>
    </message>
    <message>
        <source>How alike similar pictures must be</source>
        <translation>Wie ähnlich sich ähnliche Bilder sein müssen</translation>
    </message>
    <message>
        <source>Strict</source>
        <translation>Streng</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Loose</source>
        <translation>Großzügig</translation>
    </message>
</context>
<context>
    <name>standardView</name>
    <message>
        <source>&amp;Look in:</source>
        <translation>&amp;Suchen in:</translation>
    </message>
    <message>
        <source>Home folder</source>
        <translation>Persönlicher Ordner</translation>
    </message>
    <message>
        <source>All local volumes</source>
        <translation>Alle lokalen Datenträger</translation>
    </message>
    <message>
        <source>Choose folders…</source>
        <translation>Ordner auswählen …</translation>
    </message>
    <message>
        <source>Files are duplicates when they have the same</source>
        <translation>Dateien sind Duplikate bei Übereinstimmung von</translation>
    </message>
    <message>
        <source>&amp;Name</source>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <source>&amp;identical</source>
        <translation>&amp;identisch</translation>
    </message>
    <message>
        <source>&amp;similar</source>
        <translation>ä&amp;hnlich</translation>
    </message>
    <message>
        <source>Si&amp;ze</source>
        <translation>&amp;Größe</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>Inha&amp;lt</translation>
    </message>
    <message>
        <source>C&amp;reation date</source>
        <translation>&amp;Erstellungsdatum</translation>
    </message>
    <message>
        <source>Leave out</source>
        <translation>Auslassen</translation>
    </message>
    <message>
        <source>The insides of &amp;packages (a package counts as one file)</source>
        <translation>Das Innere von &amp;Paketen (ein Paket zählt als eine Datei)</translation>
    </message>
    <message>
        <source>Fil&amp;es</source>
        <translation>Da&amp;teien</translation>
    </message>
    <message>
        <source>Size bound</source>
        <translation>Größengrenze</translation>
    </message>
    <message>
        <source>smaller than</source>
        <translation>kleiner als</translation>
    </message>
    <message>
        <source>larger than</source>
        <translation>größer als</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Size unit</source>
        <translation>Größeneinheit</translation>
    </message>
    <message>
        <source>KiB</source>
        <translation>KiB</translation>
    </message>
    <message>
        <source>MiB</source>
        <translation>MiB</translation>
    </message>
    <message>
        <source>GiB</source>
        <translation>GiB</translation>
    </message>
    <message>
        <source>TiB</source>
        <translation>TiB</translation>
    </message>
    <message>
        <source>Invisi&amp;ble files and folders</source>
        <translation>Unsichtbare Dateien und Ordne&amp;r</translation>
    </message>
    <message>
        <source>Find D&amp;uplicates</source>
        <translation>Duplikate &amp;finden</translation>
    </message>
</context>
</TS>
