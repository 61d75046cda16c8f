<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TWLinkCommand</name>
    <message numerus="yes">
        <source>The selection holds %n file(s) in reference folders. Files in reference folders are never replaced.</source>
        <translation>
            <numerusform>The selection holds %n file in reference folders. Files in reference folders are never replaced.</numerusform>
            <numerusform>The selection holds %n files in reference folders. Files in reference folders are never replaced.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The selection holds every copy of %n group(s). Leave one copy of each group unselected: the others become links to it.</source>
        <translation>
            <numerusform>The selection holds every copy of %n group. Leave one copy of each group unselected: the others become links to it.</numerusform>
            <numerusform>The selection holds every copy of %n groups. Leave one copy of each group unselected: the others become links to it.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Replace %n file(s) with hard links to a copy that stays?</source>
        <translation>
            <numerusform>Replace %n file with a hard link to a copy that stays?</numerusform>
            <numerusform>Replace %n files with hard links to a copy that stays?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s), %1 in all. Each name then shows the same file: a change made through any of them shows in all.</source>
        <translation>
            <numerusform>%n file, %1 in all. Each name then shows the same file: a change made through any of them shows in all.</numerusform>
            <numerusform>%n files, %1 in all. Each name then shows the same file: a change made through any of them shows in all.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWLinkSummary</name>
    <message numerus="yes">
        <source>Replaced %n file(s) with hard links.</source>
        <translation>
            <numerusform>Replaced %n file with a hard link.</numerusform>
            <numerusform>Replaced %n files with hard links.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: %n file(s) left as they were.</source>
        <translation>
            <numerusform>Cancelled: %n file left as it was.</numerusform>
            <numerusform>Cancelled: %n files left as they were.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) left as they were.</source>
        <translation>
            <numerusform>%n file left as it was.</numerusform>
            <numerusform>%n files left as they were.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more file(s) left as they were are listed in the details.</source>
        <translation>
            <numerusform>%n more file left as it was is listed in the details.</numerusform>
            <numerusform>%n more files left as they were are listed in the details.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were left because the command was cancelled.</source>
        <translation>
            <numerusform>%n file was left because the command was cancelled.</numerusform>
            <numerusform>%n files were left because the command was cancelled.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWMoveCommand</name>
    <message numerus="yes">
        <source>The selection holds %n file(s) in reference folders. Files in reference folders are never moved.</source>
        <translation>
            <numerusform>The selection holds %n file in reference folders. Files in reference folders are never moved.</numerusform>
            <numerusform>The selection holds %n files in reference folders. Files in reference folders are never moved.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWMoveSummary</name>
    <message numerus="yes">
        <source>Moved %n file(s) to the Trash.</source>
        <translation>
            <numerusform>Moved %n file to the Trash.</numerusform>
            <numerusform>Moved %n files to the Trash.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: moved %n file(s) to the Trash, %1 not moved.</source>
        <translation>
            <numerusform>Cancelled: moved %n file to the Trash, %1 not moved.</numerusform>
            <numerusform>Cancelled: moved %n files to the Trash, %1 not moved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to the Trash; %1 not moved.</source>
        <translation>
            <numerusform>Moved %n file to the Trash; %1 not moved.</numerusform>
            <numerusform>Moved %n files to the Trash; %1 not moved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to “%1”.</source>
        <translation>
            <numerusform>Moved %n file to “%1”.</numerusform>
            <numerusform>Moved %n files to “%1”.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: moved %n file(s) to “%1”, %2 not moved.</source>
        <translation>
            <numerusform>Cancelled: moved %n file to “%1”, %2 not moved.</numerusform>
            <numerusform>Cancelled: moved %n files to “%1”, %2 not moved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n file(s) to “%1”; %2 not moved.</source>
        <translation>
            <numerusform>Moved %n file to “%1”; %2 not moved.</numerusform>
            <numerusform>Moved %n files to “%1”; %2 not moved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more file(s) not moved are listed in the details.</source>
        <translation>
            <numerusform>%n more file not moved is listed in the details.</numerusform>
            <numerusform>%n more files not moved are listed in the details.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) were not moved because the command was cancelled.</source>
        <translation>
            <numerusform>%n file was not moved because the command was cancelled.</numerusform>
            <numerusform>%n files were not moved because the command was cancelled.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWProblemBanners</name>
    <message numerus="yes">
        <source>%n item(s) could not be read.</source>
        <translation>
            <numerusform>%n item could not be read.</numerusform>
            <numerusform>%n items could not be read.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWResultsLauncher</name>
    <message numerus="yes">
        <source>%n search(es) still running will be stopped.</source>
        <translation>
            <numerusform>%n search still running will be stopped.</numerusform>
            <numerusform>%n searches still running will be stopped.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The files Select by Rule chose to keep in %n results window(s) were not saved.</source>
        <translation>
            <numerusform>The files Select by Rule chose to keep in %n results window were not saved.</numerusform>
            <numerusform>The files Select by Rule chose to keep in %n results windows were not saved.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWResultsWindowController</name>
    <message numerus="yes">
        <source>%Ln file(s) selected (%1)</source>
        <translation>
            <numerusform>%Ln file selected (%1)</numerusform>
            <numerusform>%Ln files selected (%1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %Ln more file(s) could not be opened: no application answered for them.</source>
        <translation>
            <numerusform>%1 and %Ln more file could not be opened: no application answered for them.</numerusform>
            <numerusform>%1 and %Ln more files could not be opened: no application answered for them.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) that changed or went since the results were saved were left out.</source>
        <translation>
            <numerusform>%n file that changed or went since the results were saved was left out.</numerusform>
            <numerusform>%n files that changed or went since the results were saved were left out.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln group(s) selected; keeping one copy of each would free %1.</source>
        <translation>
            <numerusform>%Ln group selected; keeping one copy would free %1.</numerusform>
            <numerusform>%Ln groups selected; keeping one copy of each would free %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWStatusText</name>
    <message numerus="yes">
        <source>Found %qu matches in %qu groups...</source>
        <translation>
            <numerusform>Found %qu matches in %qu group...</numerusform>
            <numerusform>Found %qu matches in %qu groups...</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Found %qu possible matches in %qu groups...</source>
        <translation>
            <numerusform>Found %qu possible matches in %qu group...</numerusform>
            <numerusform>Found %qu possible matches in %qu groups...</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Found %d files in %d matching groups (%@).</source>
        <translation>
            <numerusform>Found %d files in %d matching group (%@).</numerusform>
            <numerusform>Found %d files in %d matching groups (%@).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Search stopped: found %d files in %d matching groups (%@) before stopping.</source>
        <translation>
            <numerusform>Search stopped: found %d files in %d matching group (%@) before stopping.</numerusform>
            <numerusform>Search stopped: found %d files in %d matching groups (%@) before stopping.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Found %d folders in %d matching groups (%@).</source>
        <translation>
            <numerusform>Found %d folders in %d matching group (%@).</numerusform>
            <numerusform>Found %d folders in %d matching groups (%@).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Found %d files and %d folders in %d matching groups (%@).</source>
        <translation>
            <numerusform>Found %d files and %d folders in %d matching group (%@).</numerusform>
            <numerusform>Found %d files and %d folders in %d matching groups (%@).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWTrashCommand</name>
    <message numerus="yes">
        <source>The selection holds %n file(s) in reference folders. Files in reference folders are never moved to the Trash.</source>
        <translation>
            <numerusform>The selection holds %n file in a reference folder. Files in reference folders are never moved to the Trash.</numerusform>
            <numerusform>The selection holds %n files in reference folders. Files in reference folders are never moved to the Trash.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n picture(s) to the Trash? They are similar, not identical, to “%1”, which is kept.</source>
        <translation>
            <numerusform>Move %n picture to the Trash? It is similar, not identical, to “%1”, which is kept.</numerusform>
            <numerusform>Move %n pictures to the Trash? They are similar, not identical, to “%1”, which is kept.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n picture(s) of %1 groups of similar pictures to the Trash? They are similar, not identical, to the pictures kept, such as “%2”.</source>
        <translation>
            <numerusform>Move %n picture of %1 groups of similar pictures to the Trash? It is similar, not identical, to the pictures kept, such as “%2”.</numerusform>
            <numerusform>Move %n pictures of %1 groups of similar pictures to the Trash? They are similar, not identical, to the pictures kept, such as “%2”.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The selection holds every copy of %n group(s). Move them all to the Trash?</source>
        <translation>
            <numerusform>The selection holds every copy of %n group. Move them all to the Trash?</numerusform>
            <numerusform>The selection holds every copy of %n groups. Move them all to the Trash?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Move %n file(s) to the Trash?</source>
        <translation>
            <numerusform>Move %n file to the Trash?</numerusform>
            <numerusform>Move %n files to the Trash?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s), %1 in all.</source>
        <translation>
            <numerusform>%n file, %1 in all.</numerusform>
            <numerusform>%n files, %1 in all.</numerusform>
        </translation>
    </message>
</context>
</TS>
